# Included right after the top-level project() by the linux-fuzz preset. The fuzz targets need
# every library target, so targets.cmake is read at the end of the top-level CMakeLists.txt,
# after src/ and data/ have defined theirs.
if(CMAKE_CROSSCOMPILING OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang with libFuzzer (configure with the linux-fuzz preset)")
endif()
# The deferred call reads its arguments when it runs, so the path is kept in a variable now.
set(KOVRA_FUZZ_TARGETS ${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${KOVRA_FUZZ_TARGETS})
