# kovra_host_tool(<name> SOURCES <file>... [INCLUDE_DIRS <dir>...] [NATIVE_OPTIONS <flag>...]
#                 HOST_TARGET <target> HOST_DIR <folder>)
#
# A generator that runs on the build machine while the programs are built. The folder that calls
# this is also a project of its own (its CMakeLists.txt calls project() when it is the top), so
# the one description serves three builds:
#   - the folder built alone (the host build a cross build starts): the plain program;
#   - a cross build (mingw), which cannot run what it compiles: the folder again, as the external
#     project HOST_TARGET in <build>/HOST_DIR with the host compiler;
#   - a native build: the program from its sources rather than the libraries, so it stays small
#     and free of the sanitizers the tests are built with.
# NATIVE_OPTIONS only reach the native build: the host build is a release build already.
#
# Sets KOVRA_<NAME> (the program a rule runs) and KOVRA_<NAME>_DEPENDS (what such a rule depends
# on), as internal cache entries so that sibling folders see them too.
function(kovra_host_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HOST_TARGET;HOST_DIR" "SOURCES;INCLUDE_DIRS;NATIVE_OPTIONS")
  string(TOUPPER ${name} var)
  if(CMAKE_SOURCE_DIR STREQUAL CMAKE_CURRENT_LIST_DIR)
    set(CMAKE_CXX_STANDARD 20)
    set(CMAKE_CXX_STANDARD_REQUIRED ON)
    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${arg_INCLUDE_DIRS})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
  elseif(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(host_dir ${CMAKE_BINARY_DIR}/${arg_HOST_DIR})
    ExternalProject_Add(${arg_HOST_TARGET}
      SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
      BINARY_DIR ${host_dir}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${host_dir}/${name})
    set(KOVRA_${var} ${host_dir}/${name} CACHE INTERNAL "host ${name}")
    set(KOVRA_${var}_DEPENDS ${arg_HOST_TARGET} ${host_dir}/${name} CACHE INTERNAL "")
  else()
    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${arg_INCLUDE_DIRS})
    target_compile_options(${name} PRIVATE -Wall -Wextra ${arg_NATIVE_OPTIONS})
    # A build tool, not something that ships beside the programs.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(KOVRA_${var} $<TARGET_FILE:${name}> CACHE INTERNAL "host ${name}")
    set(KOVRA_${var}_DEPENDS ${name} CACHE INTERNAL "")
  endif()
endfunction()
