# Locates the genuine OBS development files chosen by scripts/setup.sh.
#
# Defines the interface target Vantelo::ObsHeaders (the OBS include folder and
# its definitions) and, with a system OBS install, the imported libraries.
# VANTELO_OBS_MODE is "system" (installed CMake packages) or "headers" (the
# unpacked libobs-dev of the build tree, linked against the host stand-in).

set(_sdk_file "${CMAKE_BINARY_DIR}/obs-sdk.cmake")
if(NOT EXISTS "${_sdk_file}")
  message(FATAL_ERROR "No OBS development files chosen: run scripts/setup.sh ${CMAKE_BINARY_DIR} first")
endif()
include("${_sdk_file}")

add_library(vantelo_obs_headers INTERFACE)
add_library(Vantelo::ObsHeaders ALIAS vantelo_obs_headers)

if(VANTELO_OBS_MODE STREQUAL "system")
  find_package(libobs REQUIRED)
  find_package(obs-frontend-api REQUIRED)
  target_link_libraries(vantelo_obs_headers INTERFACE OBS::libobs)
  get_target_property(_obs_includes OBS::libobs INTERFACE_INCLUDE_DIRECTORIES)
  set(VANTELO_OBS_INCLUDE_DIR "${_obs_includes}")
else()
  set(VANTELO_OBS_INCLUDE_DIR "${VANTELO_OBS_ROOT}/usr/include/obs")
  if(NOT EXISTS "${VANTELO_OBS_INCLUDE_DIR}/obs-module.h")
    message(FATAL_ERROR "OBS headers missing in ${VANTELO_OBS_INCLUDE_DIR}: run scripts/setup.sh again")
  endif()
  # The OBS headers are third-party code: include them as system headers so
  # that our warning flags do not apply to them.
  target_include_directories(vantelo_obs_headers SYSTEM INTERFACE "${VANTELO_OBS_INCLUDE_DIR}")
  target_compile_definitions(vantelo_obs_headers INTERFACE HAVE_OBSCONFIG_H)
endif()
message(STATUS "OBS development files: ${VANTELO_OBS_MODE}, version ${VANTELO_OBS_VERSION}")
