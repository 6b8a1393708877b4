# Installs Tolvane in the standard layout of the system's folders:
#   bin/tolvane                      the program
#   <libdir>/tolvane/                its desktop and overlay modules
#   share/tolvane/gfx/, samples/     its themes and sample pictures
# plus the desktop entry, icons, AppStream metainfo, manual page, shell
# completions and documents where desktops, software centres, man(1) and the
# shells look for them. The program finds its modules and data from its own
# folder through the relative paths configured here, so an installed tree
# still works when moved (cmake --install --prefix, DESTDIR), and the build
# tree, which keeps everything beside the program, works as it is.

include(GNUInstallDirs)
set(TOLVANE_INSTALL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/tolvane)
set(TOLVANE_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tolvane)
file(RELATIVE_PATH TOLVANE_MODULES_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/tolvane)
file(RELATIVE_PATH TOLVANE_DATA_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/tolvane)
file(RELATIVE_PATH TOLVANE_DOC_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DOCDIR})
set_property(SOURCE src/platform/Paths.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  TOLVANE_MODULE_FOLDER_FROM_PROGRAM="${TOLVANE_MODULES_FROM_PROGRAM}"
  TOLVANE_DATA_FOLDER_FROM_PROGRAM="${TOLVANE_DATA_FROM_PROGRAM}"
  TOLVANE_DOC_FOLDER_FROM_PROGRAM="${TOLVANE_DOC_FROM_PROGRAM}")

# The day of this version's release: the manual page's date and the
# metainfo's release, the same in every build.
set(TOLVANE_RELEASE_DATE 2026-12-15)

# The manual page and the shell completions, generated from the option table
# the program parses with.
set(TOLVANE_MANPAGE_SOURCES tools/manpage/ManPage.cpp tools/manpage/OptionNotes.cpp tools/manpage/DesktopNotes.cpp
    tools/manpage/Completions.cpp)
add_executable(tolvane_man_page tools/manpage/main.cpp ${TOLVANE_MANPAGE_SOURCES})
target_include_directories(tolvane_man_page PRIVATE tools)
target_link_libraries(tolvane_man_page PRIVATE tolvane_core)
tolvane_warnings(tolvane_man_page)
set(TOLVANE_MAN_PAGE ${CMAKE_BINARY_DIR}/man/tolvane.1)
set(TOLVANE_COMPLETIONS_DIR ${CMAKE_BINARY_DIR}/completions)
set(TOLVANE_COMPLETIONS
  ${TOLVANE_COMPLETIONS_DIR}/tolvane ${TOLVANE_COMPLETIONS_DIR}/_tolvane ${TOLVANE_COMPLETIONS_DIR}/tolvane.fish)
add_custom_command(OUTPUT ${TOLVANE_MAN_PAGE} ${TOLVANE_COMPLETIONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man ${TOLVANE_COMPLETIONS_DIR}
  COMMAND tolvane_man_page ${TOLVANE_MAN_PAGE} ${CMAKE_INSTALL_FULL_BINDIR}
          ${CMAKE_INSTALL_FULL_DATADIR}/tolvane ${CMAKE_INSTALL_FULL_DOCDIR} ${TOLVANE_RELEASE_DATE}
  COMMAND tolvane_man_page --completion bash ${TOLVANE_COMPLETIONS_DIR}/tolvane
  COMMAND tolvane_man_page --completion zsh ${TOLVANE_COMPLETIONS_DIR}/_tolvane
  COMMAND tolvane_man_page --completion fish ${TOLVANE_COMPLETIONS_DIR}/tolvane.fish
  DEPENDS tolvane_man_page
  COMMENT "Writing the manual page and the shell completions"
  VERBATIM)
# The same page as HTML is the desktop's user manual (Help, F1), with the
# documents: build/ here, share/doc/tolvane/ when installed.
find_program(TOLVANE_MANDOC mandoc REQUIRED)
set(TOLVANE_HTML_MANUAL ${CMAKE_BINARY_DIR}/tolvane.html)
add_custom_command(OUTPUT ${TOLVANE_HTML_MANUAL}
  COMMAND ${TOLVANE_MANDOC} -Thtml ${TOLVANE_MAN_PAGE} > ${TOLVANE_HTML_MANUAL}.new
  COMMAND ${CMAKE_COMMAND} -E rename ${TOLVANE_HTML_MANUAL}.new ${TOLVANE_HTML_MANUAL}
  DEPENDS ${TOLVANE_MAN_PAGE}
  COMMENT "Writing the HTML manual")
add_custom_target(tolvane_man ALL DEPENDS ${TOLVANE_MAN_PAGE} ${TOLVANE_COMPLETIONS} ${TOLVANE_HTML_MANUAL})
# The desktop's Help opens the manual, so building the program builds it.
add_dependencies(tolvane tolvane_man)

set(TOLVANE_METAINFO ${CMAKE_BINARY_DIR}/org.example.tolvane.metainfo.xml)
configure_file(packaging/tolvane.metainfo.xml.in ${TOLVANE_METAINFO} @ONLY)

install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tolvane_desktop tolvane_overlays_module tolvane_codecs_module LIBRARY DESTINATION ${TOLVANE_INSTALL_MODULE_DIR})
install(DIRECTORY assets/samples/ DESTINATION ${TOLVANE_INSTALL_DATA_DIR}/samples)
install(FILES ${TOLVANE_HTML_MANUAL} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Theme archives are packed into the build folder's gfx/ when the source has themes.
install(DIRECTORY ${CMAKE_BINARY_DIR}/gfx/ DESTINATION ${TOLVANE_INSTALL_DATA_DIR}/gfx OPTIONAL
        FILES_MATCHING PATTERN "*.zip")
install(FILES ${TOLVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TOLVANE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/tolvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES packaging/icons/tolvane-${size}.png RENAME tolvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${TOLVANE_COMPLETIONS_DIR}/tolvane DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${TOLVANE_COMPLETIONS_DIR}/_tolvane DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${TOLVANE_COMPLETIONS_DIR}/tolvane.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The desktop entry names the program by its full path, known only at install
# time (cmake --install --prefix may change it).
install(CODE "
  set(TOLVANE_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tolvane\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/tolvane.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/tolvane.desktop.in\" \"\${entry}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")")

if(TOLVANE_BUILD_TESTS)
  # The page is built in the tests too, so a missing option fails there.
  target_sources(tolvane_tests PRIVATE ${TOLVANE_MANPAGE_SOURCES})
  target_include_directories(tolvane_tests PRIVATE tools)
  target_compile_definitions(tolvane_tests PRIVATE
    TOLVANE_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TOLVANE_CMAKE_COMMAND="${CMAKE_COMMAND}"
    TOLVANE_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
    TOLVANE_INSTALL_MODULE_DIR="${TOLVANE_INSTALL_MODULE_DIR}"
    TOLVANE_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}"
    TOLVANE_INSTALL_MANDIR="${CMAKE_INSTALL_MANDIR}"
    TOLVANE_INSTALL_DOCDIR="${CMAKE_INSTALL_DOCDIR}"
    TOLVANE_COMPLETIONS_DIR="${TOLVANE_COMPLETIONS_DIR}"
    TOLVANE_PROGRAM_FOLDER="${CMAKE_INSTALL_FULL_BINDIR}"
    TOLVANE_DATA_FOLDER="${CMAKE_INSTALL_FULL_DATADIR}/tolvane"
    TOLVANE_DOC_FOLDER="${CMAKE_INSTALL_FULL_DOCDIR}"
    TOLVANE_RELEASE_DATE="${TOLVANE_RELEASE_DATE}")
  add_dependencies(tolvane_tests tolvane_man)
  # The desktop tests hold the manual's notes to the Preferences pages.
  target_sources(tolvane_ui_tests PRIVATE tools/manpage/DesktopNotes.cpp)
  target_include_directories(tolvane_ui_tests PRIVATE tools)
endif()
