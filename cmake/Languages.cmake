# The translations: po/<code>.po in the source tree, each checked by msgfmt
# and made into the program's language file <code>.ini in the build folder's
# languages/ (share/tolvane/languages/ when installed), where the program
# looks for them. The English template goes to po/tolvane.pot in the build
# folder; `cmake --build build --target tolvane_update_po` brings every
# translation up to the program's English texts with msgmerge.

find_program(TOLVANE_MSGFMT msgfmt REQUIRED)
find_program(TOLVANE_MSGMERGE msgmerge REQUIRED)

set(TOLVANE_LANGUAGE_TOOL_SOURCES tools/languages/PoFile.cpp tools/languages/Translations.cpp)
add_executable(tolvane_language_tool tools/languages/main.cpp ${TOLVANE_LANGUAGE_TOOL_SOURCES})
target_include_directories(tolvane_language_tool PRIVATE tools)
target_link_libraries(tolvane_language_tool PRIVATE tolvane_core)
tolvane_warnings(tolvane_language_tool)

set(TOLVANE_LANGUAGES_DIR ${CMAKE_BINARY_DIR}/languages)
set(TOLVANE_PSEUDO_LANGUAGE ${CMAKE_BINARY_DIR}/pseudo-language/qps.ini)
set(TOLVANE_TEMPLATE ${CMAKE_BINARY_DIR}/po/tolvane.pot)
file(GLOB TOLVANE_TRANSLATIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(language_files)
foreach(po ${TOLVANE_TRANSLATIONS})
  get_filename_component(code ${po} NAME_WE)
  set(file ${TOLVANE_LANGUAGES_DIR}/${code}.ini)
  add_custom_command(OUTPUT ${file}
    COMMAND ${TOLVANE_MSGFMT} --check -o /dev/null ${po}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLVANE_LANGUAGES_DIR}
    COMMAND tolvane_language_tool language ${po} ${file}
    DEPENDS ${po} tolvane_language_tool
    COMMENT "Checking the ${code} translation and making its language file"
    VERBATIM)
  list(APPEND language_files ${file})
endforeach()
add_custom_command(OUTPUT ${TOLVANE_PSEUDO_LANGUAGE} ${TOLVANE_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pseudo-language ${CMAKE_BINARY_DIR}/po
  COMMAND tolvane_language_tool pseudo ${TOLVANE_PSEUDO_LANGUAGE}
  COMMAND tolvane_language_tool template ${TOLVANE_TEMPLATE}
  DEPENDS tolvane_language_tool
  COMMENT "Writing the English template and the pseudo-language"
  VERBATIM)
add_custom_target(tolvane_languages ALL DEPENDS ${language_files} ${TOLVANE_PSEUDO_LANGUAGE} ${TOLVANE_TEMPLATE})
add_dependencies(tolvane tolvane_languages)

set(update_commands)
foreach(po ${TOLVANE_TRANSLATIONS})
  list(APPEND update_commands
    COMMAND ${TOLVANE_MSGMERGE} --quiet --update --backup=none --no-wrap ${po} ${TOLVANE_TEMPLATE})
endforeach()
add_custom_target(tolvane_update_po ${update_commands} DEPENDS ${TOLVANE_TEMPLATE}
  COMMENT "Bringing the translations up to the English texts" VERBATIM)

install(DIRECTORY ${TOLVANE_LANGUAGES_DIR}/ DESTINATION ${TOLVANE_INSTALL_DATA_DIR}/languages
        FILES_MATCHING PATTERN "*.ini")

if(TOLVANE_BUILD_TESTS)
  target_sources(tolvane_tests PRIVATE ${TOLVANE_LANGUAGE_TOOL_SOURCES})
  target_compile_definitions(tolvane_tests PRIVATE
    TOLVANE_LANGUAGES_DIR="${TOLVANE_LANGUAGES_DIR}" TOLVANE_PO_DIR="${CMAKE_SOURCE_DIR}/po")
  target_compile_definitions(tolvane_ui_tests PRIVATE
    TOLVANE_LANGUAGES_DIR="${TOLVANE_LANGUAGES_DIR}" TOLVANE_PSEUDO_LANGUAGE="${TOLVANE_PSEUDO_LANGUAGE}")
  add_dependencies(tolvane_tests tolvane_languages)
  add_dependencies(tolvane_ui_tests tolvane_languages)
endif()
