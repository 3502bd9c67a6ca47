# Installing the plug-in for OBS Studio on Linux, and its Debian package.
#
# Two layouts, each an install component:
#   user    <prefix>/vantelo/bin/64bit/vantelo.so and <prefix>/vantelo/data/locale/*.ini;
#           the prefix defaults to the user's OBS plug-in folder, ~/.config/obs-studio/plugins
#   system  <prefix>/lib/<multiarch>/obs-plugins/vantelo.so and
#           <prefix>/share/obs/obs-plugins/vantelo/locale/*.ini, for packagers (prefix /usr)
# VANTELO_INSTALL_LAYOUT picks the layout that a plain `cmake --install BUILD` lays out;
# the other one stays reachable through its component (`--component user|system`).
# The Debian package (`cpack` in the build folder) always holds the system layout.

set(VANTELO_INSTALL_LAYOUT "user"
    CACHE STRING "What cmake --install lays out: user (the user's OBS plug-in folder) or system (for packagers)")
set_property(CACHE VANTELO_INSTALL_LAYOUT PROPERTY STRINGS user system)
if(NOT VANTELO_INSTALL_LAYOUT MATCHES "^(user|system)$")
  message(FATAL_ERROR "VANTELO_INSTALL_LAYOUT is '${VANTELO_INSTALL_LAYOUT}'; it must be user or system")
endif()

# OBS Studio looks for a user's plug-ins in its configuration folder.
if(NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
  set(_config_home "$ENV{XDG_CONFIG_HOME}")
else()
  set(_config_home "$ENV{HOME}/.config")
endif()
set(VANTELO_USER_PLUGIN_DIR "${_config_home}/obs-studio/plugins")

# While nobody chose a prefix (it is CMake's default, or the one chosen here
# before), it follows the layout.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
   OR CMAKE_INSTALL_PREFIX STREQUAL "${VANTELO_DEFAULTED_PREFIX}"
   OR (NOT DEFINED VANTELO_DEFAULTED_PREFIX AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  if(VANTELO_INSTALL_LAYOUT STREQUAL "user")
    set(_prefix "${VANTELO_USER_PLUGIN_DIR}")
  else()
    set(_prefix "/usr/local")
  endif()
  set(CMAKE_INSTALL_PREFIX "${_prefix}" CACHE PATH "Install prefix" FORCE)
  set(VANTELO_DEFAULTED_PREFIX "${_prefix}" CACHE INTERNAL "The install prefix chosen by the layout")
endif()

# The module's locale files, one per language.
set(VANTELO_LOCALES de-DE en-US es-ES fr-FR it-IT ja-JP pl-PL pt-BR ru-RU zh-CN)
list(TRANSFORM VANTELO_LOCALES PREPEND "${PROJECT_SOURCE_DIR}/data/locale/" OUTPUT_VARIABLE _locale_files)
list(TRANSFORM _locale_files APPEND ".ini")

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(_system_libdir "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
else()
  set(_system_libdir "lib")
endif()

# vantelo_install_layout(COMPONENT MODULE_DIR DATA_DIR): the module and its locale
# files, as one component; part of a plain install only for the chosen layout.
function(vantelo_install_layout component module_dir data_dir)
  set(_default_install "")
  if(NOT VANTELO_INSTALL_LAYOUT STREQUAL component)
    set(_default_install EXCLUDE_FROM_ALL)
  endif()
  install(TARGETS vantelo LIBRARY DESTINATION "${module_dir}" COMPONENT ${component} ${_default_install})
  install(FILES ${_locale_files} DESTINATION "${data_dir}/locale" COMPONENT ${component} ${_default_install})
endfunction()

vantelo_install_layout(user "vantelo/bin/64bit" "vantelo/data")
vantelo_install_layout(system "${_system_libdir}/obs-plugins" "share/obs/obs-plugins/vantelo")

# The Debian package. It depends on obs-studio rather than on libobs0 alone:
# this is a frontend plug-in, which needs the OBS Studio application (its main
# window and Scenes panel, and libobs-frontend-api.so.0), not just the library.
# obs-studio is also the one name under which both Debian (whose obs-studio
# pulls in the libobs0 of the same version and Qt 6) and the OBS project's own
# Ubuntu packages (which bundle libobs) ship it; the version bound is the one
# the module checks at load.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "obs-vantelo")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Vantelo contributors")
set(CPACK_PACKAGE_CONTACT "Vantelo contributors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live previews in the OBS Scenes panel")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Adds a live-preview view to the Scenes panel of OBS Studio: a grid of live\n"
  "scene thumbnails, or one large live preview that follows the program scene,\n"
  "the preview scene or a fixed scene.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};system;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "obs-studio (>= ${VANTELO_OBS_MIN_VERSION})")
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
