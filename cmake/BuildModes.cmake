# Build variants beside the plain release. Each applies to every target of
# the project, so the test suite runs unchanged inside it.

option(TOLVANE_SANITIZE "Instrument with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TOLVANE_THREAD_SANITIZE "Instrument with ThreadSanitizer" OFF)
option(TOLVANE_FUZZ "Build the fuzz targets of fuzz/ (clang only; implies TOLVANE_SANITIZE)" OFF)
# Optimised builds are hardened unless told otherwise; the fortified libc
# calls need the optimiser, and the sanitizers bring their own checks.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel|None)$"
   AND NOT (TOLVANE_SANITIZE OR TOLVANE_THREAD_SANITIZE OR TOLVANE_FUZZ))
  set(hardened_by_default ON)
else()
  set(hardened_by_default OFF)
endif()
option(TOLVANE_HARDENED "Hardened build: stack protector, fortified libc calls, PIE, full RELRO, no executable stack"
       ${hardened_by_default})

if(TOLVANE_HARDENED)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
                      -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
  if(TOLVANE_BUILD_TESTS)
    enable_testing()
    add_test(NAME HardenedBinary COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-hardened.sh $<TARGET_FILE:tolvane>)
    add_test(NAME HardenedDesktopModule
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-hardened.sh $<TARGET_FILE:tolvane_desktop>)
    add_test(NAME HardenedOverlayModule
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-hardened.sh $<TARGET_FILE:tolvane_overlays_module>)
    add_test(NAME HardenedCodecModule
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-hardened.sh $<TARGET_FILE:tolvane_codecs_module>)
  endif()
endif()

if(TOLVANE_SANITIZE OR TOLVANE_FUZZ)
  # Undefined behaviour stops the program, so a test or fuzz run cannot pass over it.
  set(TOLVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${TOLVANE_SANITIZER_FLAGS})
  add_link_options(${TOLVANE_SANITIZER_FLAGS})
  set(TOLVANE_SANITIZER_DEFAULTS ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
endif()

if(TOLVANE_THREAD_SANITIZE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(TOLVANE_SANITIZER_DEFAULTS ${CMAKE_CURRENT_LIST_DIR}/ThreadSanitizerDefaults.cpp)
endif()

if(TOLVANE_SANITIZER_DEFAULTS)
  # Once every target of the top folder exists, give each program the
  # sanitizers' defaults.
  function(tolvane_add_sanitizer_defaults)
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE ${TOLVANE_SANITIZER_DEFAULTS})
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tolvane_add_sanitizer_defaults)
endif()

if(TOLVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOLVANE_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link -g)
endif()
