# Installs the build into a fresh folder and checks what lands where.
#   -DBUILD_DIR=  the build folder       -DWORK_DIR=   a scratch folder (emptied)
#   -DMODE=       default (a plain install, which lays out -DDEFAULT_LAYOUT=),
#                 user or system (that component alone; system through DESTDIR with prefix /usr)
#   -DLOCALE_DIR= the source tree's locale folder   -DLIB_ARCH= the multiarch triplet
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ExpectedFiles.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/ModuleLinkage.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(install_command "${CMAKE_COMMAND}" --install "${BUILD_DIR}")
if(MODE STREQUAL "system")
  set(root "${WORK_DIR}/root/usr")
  set(install_command "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK_DIR}/root" ${install_command} --prefix /usr
                      --component system)
  set(layout system)
else()
  set(root "${WORK_DIR}/prefix")
  list(APPEND install_command --prefix "${root}")
  if(MODE STREQUAL "user")
    list(APPEND install_command --component user)
    set(layout user)
  else()
    set(layout "${DEFAULT_LAYOUT}")
  endif()
endif()

execute_process(COMMAND ${install_command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed:\n${out}")
endif()

expected_files(expected "${layout}" "${LOCALE_DIR}" "${LIB_ARCH}")
files_under(installed "${root}")
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_lines "${installed}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  message(FATAL_ERROR "installed files differ\n expected:\n  ${expected_lines}\n installed:\n  ${installed_lines}")
endif()

set(module "${expected}")
list(FILTER module INCLUDE REGEX "\\.so$")
check_module_linkage("${root}/${module}")
message(STATUS "${layout} layout: ${installed}")
