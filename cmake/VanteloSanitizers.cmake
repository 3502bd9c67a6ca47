# Sanitizer builds of the plug-in, the host stand-in and the tests.
#
#   -DVANTELO_SANITIZE=address   AddressSanitizer with UndefinedBehaviorSanitizer
#                                (leak checking on, every report fatal)
#   -DVANTELO_SANITIZE=thread    ThreadSanitizer
#   -DVANTELO_FUZZ=ON            also libFuzzer's coverage (clang only), for the
#                                fuzz target of tests/fuzz
#
# The flags apply to every target of the project; Qt and the system libraries
# are not instrumented. The test programs carry the runtime options and the
# suppression files of tests/sanitizers (see SanitizerDefaults.cpp there).
set(VANTELO_SANITIZE "" CACHE STRING "Sanitizer build: empty, address (with undefined) or thread")
set_property(CACHE VANTELO_SANITIZE PROPERTY STRINGS "" address thread)

if(VANTELO_SANITIZE STREQUAL "address")
  set(_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(VANTELO_SANITIZE STREQUAL "thread")
  set(_sanitize_flags -fsanitize=thread)
elseif(NOT VANTELO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VANTELO_SANITIZE must be empty, address or thread, not '${VANTELO_SANITIZE}'")
endif()

if(_sanitize_flags)
  # A report needs the stack's files and lines, not its variables: line tables
  # and -O1, as the sanitizers' own documentation advises, compile several times
  # faster than RelWithDebInfo's -O2 -g under UndefinedBehaviorSanitizer. Later
  # options win, so these replace the build type's.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(_sanitize_debug -gline-tables-only)
  else()
    set(_sanitize_debug -g1)
  endif()
  add_compile_options(${_sanitize_flags} -fno-omit-frame-pointer -O1 ${_sanitize_debug})
  add_link_options(${_sanitize_flags})
  message(STATUS "Sanitizer build: ${VANTELO_SANITIZE}")
  # The runtime options and suppression files, compiled into each test program.
  add_library(vantelo_sanitizer_options OBJECT "${PROJECT_SOURCE_DIR}/tests/sanitizers/SanitizerDefaults.cpp")
  string(TOUPPER "${VANTELO_SANITIZE}" _sanitize)
  target_compile_definitions(vantelo_sanitizer_options PRIVATE VANTELO_SANITIZE_${_sanitize}
			     VANTELO_SANITIZER_DIR="${PROJECT_SOURCE_DIR}/tests/sanitizers")
endif()

# vantelo_sanitizer_defaults(target): the sanitizer build's runtime options in
# the program `target`; nothing in a plain build.
function(vantelo_sanitizer_defaults target)
  if(TARGET vantelo_sanitizer_options)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:vantelo_sanitizer_options>)
  endif()
endfunction()

if(VANTELO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTELO_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# clang links its sanitizer runtimes into the executable only: a shared object
# built with them leaves their symbols to the program, so the module cannot be
# linked with --no-undefined there.
if(_sanitize_flags AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VANTELO_MODULE_NO_UNDEFINED OFF)
else()
  set(VANTELO_MODULE_NO_UNDEFINED ON)
endif()
