# Shared helpers for the source folders.
#
# kovra_library(NAME DIR [EXCLUDE file...] [DEPS lib...])
#   A static library of every *.cpp in DIR, plus DIR/win32/*.cpp on Windows and DIR/posix/*.cpp
#   (and DIR/headless/*.cpp) elsewhere: the native build's own implementations of what the
#   system gives on Windows. Test stand-ins are not among them: they live in tests/fakes and
#   only test programs, benchmarks and fuzzers link them. Folders add sources by adding files;
#   only special targets (programs, the DLL, tools) need CMake edits.
function(kovra_library name dir)
  cmake_parse_arguments(K "" "" "EXCLUDE;DEPS;WIN32_DEPS" ${ARGN})
  if(WIN32)
    list(APPEND K_DEPS ${K_WIN32_DEPS})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(WIN32)
    file(GLOB winsrcs CONFIGURE_DEPENDS ${dir}/win32/*.cpp)
    list(APPEND srcs ${winsrcs})
  else()
    file(GLOB nativesrcs CONFIGURE_DEPENDS ${dir}/posix/*.cpp ${dir}/headless/*.cpp)
    list(APPEND srcs ${nativesrcs})
  endif()
  foreach(ex IN LISTS K_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    # Batches of sources compile in a fraction of the time: the libraries' sources are most of
    # every build, and each build here is made four ways. A helper in a source's anonymous
    # namespace must therefore be named apart from those of the library's other sources. Test
    # programs compile file by file, where an overload of a test helper chosen from another file
    # would change what a test checks without a word.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${KOVRA_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
    target_include_directories(${name} PUBLIC ${KOVRA_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC ${K_DEPS} kovra_options)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${KOVRA_SOURCE_ROOT})
    target_link_libraries(${name} INTERFACE ${K_DEPS} kovra_options)
  endif()
endfunction()
