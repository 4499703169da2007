# talvorn_module(NAME [LABEL label] [DEPS ...] [LIBS ...] [TEST_LIBS ...] [EXCLUDE regex ...])
#
# Declares the library of one top folder. Its sources are every .cpp below the
# folder except those in tests/ and fuzz/ folders and in folders that hold a
# CMakeLists.txt of their own. Tests are tests/**/*_test.cpp, all of them in
# one executable NAME_tests whose tests CTest lists one by one, labelled with
# LABEL (default: the module name); fuzz targets are fuzz/*.cpp.
#
# talvorn_test_executable(TARGET LABEL label SOURCES ... LIBS ...)
#
# One GoogleTest executable in build/.../tests/ with its tests registered in
# CTest under LABEL.

# The test framework and the heaviest standard headers, precompiled once for
# every test executable (TALVORN_PCH): a stub executable owns the header and
# the test executables reuse it, so they must share its compile flags.
function(talvorn_test_pch)
  set(stub ${CMAKE_BINARY_DIR}/talvorn_test_pch.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "int main() { return 0; }\n")
  endif()
  add_executable(talvorn_test_pch ${stub})
  set_target_properties(talvorn_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/CMakeFiles)
  target_link_libraries(talvorn_test_pch PRIVATE talvorn_options GTest::gtest GTest::gmock)
  target_precompile_headers(talvorn_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <chrono> <filesystem> <fstream> <functional> <map> <memory> <sstream> <string> <string_view>
    <thread> <vector>)
endfunction()

function(talvorn_test_executable target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(TALVORN_PCH)
    if(NOT TARGET talvorn_test_pch)
      talvorn_test_pch()
    endif()
    target_precompile_headers(${target} REUSE_FROM talvorn_test_pch)
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 600
    DISCOVERY_TIMEOUT 120)
endfunction()

function(talvorn_module name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;LIBS;TEST_LIBS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set_property(GLOBAL APPEND PROPERTY TALVORN_STATIC_LIBRARIES ${name})
    target_link_libraries(${name} PUBLIC talvorn_options ${ARG_DEPS} ${ARG_LIBS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE talvorn_options ${ARG_DEPS} ${ARG_LIBS})
  endif()

  if(TALVORN_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/fuzz/*.cpp)
    foreach(src IN LISTS fuzzers)
      get_filename_component(stem ${src} NAME_WE)
      add_executable(fuzz_${stem} ${src})
      target_link_libraries(fuzz_${stem} PRIVATE ${name})
      target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
    endforeach()
  elseif(TALVORN_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
    if(tests)
      set(target ${name}_tests)
      talvorn_test_executable(${target} LABEL ${ARG_LABEL} SOURCES ${tests} LIBS ${name} ${ARG_TEST_LIBS})
      target_compile_definitions(${target} PRIVATE
        TALVORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TALVORN_TEST_DATA_DIR="${dir}/tests/data"
        TALVORN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    endif()
  endif()
endfunction()
