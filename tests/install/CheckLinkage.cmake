# Checks the dynamic section of a built module. Run with -DMODULE=<path to vantelo.so>.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ModuleLinkage.cmake")
check_module_linkage("${MODULE}")
