# expected_files(OUT LAYOUT LOCALE_DIR LIB_ARCH): the files, relative to the
# prefix, that the layout installs: the module and one file per locale of the
# source tree's locale folder, sorted.
function(expected_files out layout locale_dir lib_arch)
  file(GLOB locales RELATIVE "${locale_dir}" "${locale_dir}/*.ini")
  if(layout STREQUAL "user")
    set(files "vantelo/bin/64bit/vantelo.so")
    set(locale_dest "vantelo/data/locale")
  else()
    if(lib_arch)
      set(files "lib/${lib_arch}/obs-plugins/vantelo.so")
    else()
      set(files "lib/obs-plugins/vantelo.so")
    endif()
    set(locale_dest "share/obs/obs-plugins/vantelo/locale")
  endif()
  foreach(locale IN LISTS locales)
    list(APPEND files "${locale_dest}/${locale}")
  endforeach()
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# files_under(OUT DIR): every file below DIR, relative to it, sorted.
function(files_under out dir)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/*")
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
