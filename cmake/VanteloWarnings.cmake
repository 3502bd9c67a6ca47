# Warning flags shared by the plug-in, the host stand-in and the tests.
#
# GCC's sanitizer instrumentation gives false -Wmaybe-uninitialized warnings
# inside libstdc++ (std::regex, std::function), and GCC's manual advises
# against -Werror with sanitizers: those builds show warnings but do not fail
# on them. The plain build, which CI also runs, still treats them as errors.
function(vantelo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VANTELO_WERROR AND NOT (VANTELO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
