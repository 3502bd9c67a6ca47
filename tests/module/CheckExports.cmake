# Checks that the module exports exactly the host's entry points, unmangled,
# and nothing of its own classes. Run with -DMODULE=<path to vantelo.so>.
set(expected
    obs_module_author obs_module_description obs_module_free_locale obs_module_get_string obs_module_load
    obs_module_name obs_module_set_locale obs_module_set_pointer obs_module_unload obs_module_ver)

execute_process(COMMAND nm -D --defined-only "${MODULE}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(exported "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>": only code and data count; the linker's own markers do not.
  if(line MATCHES "^[0-9a-f]+ [TDBRVW] ([^ ]+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  exported: ${exported}")
endif()
message(STATUS "exports: ${exported}")
