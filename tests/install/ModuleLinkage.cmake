# check_module_linkage(PATH): the module's dynamic section names no run path
# and needs only the host's libraries by their real sonames, Qt 6 and the C
# and C++ runtime.
function(check_module_linkage path)
  execute_process(COMMAND readelf -d "${path}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${path}")
  endif()
  if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
    message(FATAL_ERROR "${path} carries a run path: ${CMAKE_MATCH_0}")
  endif()
  set(allowed
      libobs.so.0 libobs-frontend-api.so.0 libQt6Widgets.so.6 libQt6Gui.so.6 libQt6Core.so.6
      libstdc++.so.6 libm.so.6 libgcc_s.so.1 libc.so.6)
  string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" lines "${dynamic}")
  set(needed "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" name "${line}")
    list(APPEND needed "${name}")
    if(NOT name IN_LIST allowed)
      message(FATAL_ERROR "${path} needs ${name}, which is none of: ${allowed}")
    endif()
  endforeach()
  foreach(required libobs.so.0 libobs-frontend-api.so.0)
    if(NOT required IN_LIST needed)
      message(FATAL_ERROR "${path} does not need ${required}; it needs: ${needed}")
    endif()
  endforeach()
endfunction()
