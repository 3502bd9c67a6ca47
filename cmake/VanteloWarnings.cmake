# Warning flags shared by the plug-in, the host stand-in and the tests.
function(vantelo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VANTELO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
