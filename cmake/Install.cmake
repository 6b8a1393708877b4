# Installs Tolvane as a self-contained folder (default /opt/tolvane): the
# program with its desktop module, gfx/ themes and sample pictures beside it,
# as the program expects to find them, plus its manual page, desktop entry and icon under
# share/. Links in the usual system folders make it reachable from the PATH,
# the desktop's menus and man(1).

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/tolvane CACHE PATH "Folder the program is installed in" FORCE)
endif()
set(TOLVANE_LINK_DIR /usr/local/bin CACHE PATH
  "Folder on the PATH that gets a tolvane link to the program; empty for none")
set(TOLVANE_DATA_DIR /usr/local/share CACHE PATH
  "Data folder that gets links to the desktop entry, the icon and the manual page; empty for none")

# The manual page, generated from the option table the program parses with.
set(TOLVANE_MANPAGE_SOURCES tools/manpage/ManPage.cpp tools/manpage/OptionNotes.cpp)
add_executable(tolvane_man_page tools/manpage/main.cpp ${TOLVANE_MANPAGE_SOURCES})
target_include_directories(tolvane_man_page PRIVATE tools)
target_link_libraries(tolvane_man_page PRIVATE tolvane_core)
target_compile_options(tolvane_man_page PRIVATE -Wall -Wextra)
set(TOLVANE_MAN_PAGE ${CMAKE_BINARY_DIR}/man/tolvane.1)
add_custom_command(OUTPUT ${TOLVANE_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND tolvane_man_page ${TOLVANE_MAN_PAGE} ${CMAKE_INSTALL_PREFIX}
  DEPENDS tolvane_man_page
  COMMENT "Writing the manual page"
  VERBATIM)
add_custom_target(tolvane_man ALL DEPENDS ${TOLVANE_MAN_PAGE})

install(TARGETS tolvane RUNTIME DESTINATION .)
# The program loads the desktop and overlay modules from its own folder.
install(TARGETS tolvane_desktop tolvane_overlays_module LIBRARY DESTINATION .)
install(DIRECTORY assets/samples/ DESTINATION samples)
# Theme archives are packed into the build folder's gfx/ when the source has themes.
install(DIRECTORY ${CMAKE_BINARY_DIR}/gfx/ DESTINATION gfx OPTIONAL FILES_MATCHING PATTERN "*.zip")
install(FILES ${TOLVANE_MAN_PAGE} DESTINATION share/man/man1)
install(FILES packaging/tolvane.svg DESTINATION share/icons/hicolor/scalable/apps)
install(CODE "
  set(TOLVANE_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/packaging/tolvane.desktop.in\")
  set(TOLVANE_LINK_DIR \"${TOLVANE_LINK_DIR}\")
  set(TOLVANE_DATA_DIR \"${TOLVANE_DATA_DIR}\")")
install(SCRIPT packaging/Integrate.cmake)

if(TOLVANE_BUILD_TESTS)
  # The page is built in the tests too, so a missing option fails there.
  target_sources(tolvane_tests PRIVATE ${TOLVANE_MANPAGE_SOURCES})
  target_include_directories(tolvane_tests PRIVATE tools)
  target_compile_definitions(tolvane_tests PRIVATE
    TOLVANE_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TOLVANE_CMAKE_COMMAND="${CMAKE_COMMAND}"
    TOLVANE_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}"
    TOLVANE_LINK_DIR="${TOLVANE_LINK_DIR}"
    TOLVANE_DATA_DIR="${TOLVANE_DATA_DIR}")
  add_dependencies(tolvane_tests tolvane_man)
endif()
