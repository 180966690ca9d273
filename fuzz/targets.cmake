# libFuzzer targets for every reader of data that comes from outside the programs, and their
# seed corpora, made at build time from the files that ship (project-include.cmake reads this
# file at the end of the top-level CMakeLists.txt). Each fuzzer runs like any libFuzzer program,
# a corpus folder to grow first, then the seeds:
#   cd build/linux-fuzz/fuzz && ./fuzz_language -runs=100000 corpus/language seeds/language
# scripts/fuzz.sh runs them all.

# The product's code is instrumented for coverage as well, not only the fuzzers' own files.
target_compile_options(kovra_options INTERFACE -fsanitize=fuzzer-no-link
                       -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/coverage-ignore.txt)

# The test fakes stand in for the registry, the cursors, the locales and the device.
kovra_library(kovra_fuzz_fakes ${CMAKE_SOURCE_DIR}/tests/fakes DEPS kovra_shared kovra_device)
target_include_directories(kovra_fuzz_fakes INTERFACE ${CMAKE_SOURCE_DIR}/tests)

set(KOVRA_FUZZ_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KOVRA_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
function(kovra_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KOVRA_FUZZ_SOURCE_DIR}/${name}.cpp ${F_SOURCES})
  target_link_libraries(${name} PRIVATE kovra_fuzz_fakes ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KOVRA_FUZZ_DIR})
  set_property(GLOBAL APPEND PROPERTY KOVRA_FUZZERS ${name})
endfunction()

kovra_fuzzer(fuzz_language LIBS kovra_shared platform_vg)
kovra_fuzzer(fuzz_config_ini LIBS kovra_device platform_vcl)
# The monitor's reload path is one file; taken from its source so the fuzzer does not depend
# on the rest of the monitor.
kovra_fuzzer(fuzz_profile SOURCES ${KOVRA_SOURCE_ROOT}/monitor/MonitorData.cpp LIBS kovra_shared)
# Profile files a user picks for import.
kovra_fuzzer(fuzz_profile_import LIBS kovra_shared)
kovra_fuzzer(fuzz_skin_stream LIBS kovra_components platform_vg)
kovra_fuzzer(fuzz_swf LIBS platform_vg)

# Seeds: the delivered kx.local and config.ini as they are, and what make_seeds writes: the
# default profile and settings images as the data module stores them, the default profile as
# an exported profile file, config.ini in UTF-16 and with a stray mark, skin streams cut from
# the configurator's own bars and a button row, and the inputs of what the fuzzers found.
add_executable(make_seeds ${KOVRA_FUZZ_SOURCE_DIR}/make_seeds.cpp)
target_link_libraries(make_seeds PRIVATE kovra_fuzz_fakes kovra_configurator kovra_components kovra_shared
                      platform_vg platform_vcl platform_os)
set_target_properties(make_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KOVRA_FUZZ_DIR})

set(seeds ${KOVRA_FUZZ_DIR}/seeds)
set(seed_stamp ${seeds}/.stamp)
add_custom_command(
  OUTPUT ${seed_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}/language ${seeds}/config_ini ${seeds}/profile ${seeds}/skin_stream
          ${seeds}/swf ${seeds}/profile_import
  COMMAND ${CMAKE_COMMAND} -E copy ${KOVRA_OUTPUT_DIR}/kx.local ${seeds}/language/kx.local
  COMMAND ${CMAKE_COMMAND} -E copy ${KOVRA_OUTPUT_DIR}/config.ini ${seeds}/config_ini/config.ini
  COMMAND make_seeds ${seeds}
  COMMAND ${CMAKE_COMMAND} -E copy ${KOVRA_DBTEST_SWF} ${seeds}/swf/DBTest.swf
  COMMAND swfgen ${CMAKE_SOURCE_DIR}/tools/swfgen/DBTest.anim ${seeds}/swf/DBTest-compressed.swf --compressed
  COMMAND ${CMAKE_COMMAND} -E touch ${seed_stamp}
  DEPENDS make_seeds kovra_kx_local kovra_config_ini ${KOVRA_OUTPUT_DIR}/kx.local ${KOVRA_OUTPUT_DIR}/config.ini
          kovra_dbtest_swf ${KOVRA_DBTEST_SWF} swfgen
  COMMENT "Writing the fuzzers' seed corpora"
  VERBATIM)

get_property(fuzzers GLOBAL PROPERTY KOVRA_FUZZERS)

# Every instrumented object is compiled again when the list of what is not traced changes.
foreach(target IN ITEMS platform_os platform_vcl platform_vg kovra_shared kovra_device kovra_components
                        kovra_monitor kovra_configurator kovra_fuzz_fakes make_seeds ${fuzzers})
  if(TARGET ${target})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${target} SOURCES)
      get_target_property(dir ${target} SOURCE_DIR)
      set_source_files_properties(${sources} DIRECTORY ${dir} PROPERTIES
                                  OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/coverage-ignore.txt)
    endif()
  endif()
endforeach()

add_custom_target(kovra_fuzz ALL DEPENDS ${seed_stamp} ${fuzzers})
