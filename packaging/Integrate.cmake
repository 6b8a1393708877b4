# Runs at install time, after the files are in place under the prefix. The
# prefix is known only now (cmake --install --prefix may change it), so the
# desktop entry is written here, and the program, the entry, the icons and the
# manual page are linked into the folders the system searches. Links are
# relative, so an install under DESTDIR stays whole inside DESTDIR.
#
# Set before this runs: TOLVANE_DESKTOP_TEMPLATE, TOLVANE_LINK_DIR, TOLVANE_DATA_DIR.

set(destdir "$ENV{DESTDIR}")
set(prefix "${CMAKE_INSTALL_PREFIX}")

# A link at `link` (an absolute path on the target system) to `target`.
function(tolvane_link target link)
  cmake_path(NORMAL_PATH target)
  cmake_path(NORMAL_PATH link)
  if(target STREQUAL link)
    return()  # the folder searched is the install folder itself
  endif()
  cmake_path(GET link PARENT_PATH link_folder)
  file(RELATIVE_PATH relative "${link_folder}" "${target}")
  file(MAKE_DIRECTORY "${destdir}${link_folder}")
  message(STATUS "Linking: ${destdir}${link} -> ${relative}")
  file(CREATE_LINK "${relative}" "${destdir}${link}" RESULT failed SYMBOLIC)
  if(failed)
    message(FATAL_ERROR "Cannot create the link ${destdir}${link}: ${failed}")
  endif()
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destdir}${link}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# The desktop entry starts the installed program by its full path, so it works
# whether or not the link folder is on the PATH.
set(TOLVANE_PROGRAM "${prefix}/tolvane")
set(entry "${prefix}/share/applications/tolvane.desktop")
message(STATUS "Installing: ${destdir}${entry}")
configure_file("${TOLVANE_DESKTOP_TEMPLATE}" "${destdir}${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destdir}${entry}")

if(TOLVANE_LINK_DIR)
  tolvane_link("${prefix}/tolvane" "${TOLVANE_LINK_DIR}/tolvane")
endif()

if(TOLVANE_DATA_DIR)
  tolvane_link("${entry}" "${TOLVANE_DATA_DIR}/applications/tolvane.desktop")
  tolvane_link("${prefix}/share/man/man1/tolvane.1" "${TOLVANE_DATA_DIR}/man/man1/tolvane.1")
  file(GLOB_RECURSE icons RELATIVE "${destdir}${prefix}/share/icons" "${destdir}${prefix}/share/icons/*")
  foreach(icon IN LISTS icons)
    tolvane_link("${prefix}/share/icons/${icon}" "${TOLVANE_DATA_DIR}/icons/${icon}")
  endforeach()

  # A real install refreshes an icon cache that already exists; without one,
  # the desktop reads the folders directly.
  set(cache_folder "${TOLVANE_DATA_DIR}/icons/hicolor")
  if(destdir STREQUAL "" AND EXISTS "${cache_folder}/icon-theme.cache")
    find_program(update_cache gtk-update-icon-cache)
    if(update_cache)
      execute_process(COMMAND "${update_cache}" -q -t "${cache_folder}")
    endif()
  endif()
endif()
