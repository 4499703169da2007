# Libraries of the top folders, their tests and their fuzz targets.

set(TALVORN_LIST_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTests.cmake)
set(TALVORN_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/FuzzReplayMain.cpp)
set(TALVORN_FUZZ_REPLAY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ReplayFuzzTargets.cmake)
#
#   talvorn_module(NAME [LABEL label] [DEPS ...] [LIBS ...] [TEST_LIBS ...] [EXCLUDE regex ...])
#
# Declares the library of the current folder (the usual case: one call in a
# top folder's CMakeLists.txt). Same as talvorn_library(NAME DIR . ...) with
# the label defaulting to NAME.
#
#   talvorn_library(NAME DIR dir [LABEL label] [DEPS ...] [LIBS ...] [TEST_LIBS ...] [EXCLUDE regex ...])
#
# Declares a library made of the folder dir (relative to the current one), so
# that one top folder can hold several libraries, e.g. a window-free logic
# library and a windowed one:
#
#   talvorn_library(views_logic DIR logic DEPS core)
#   talvorn_library(views_windows DIR windows DEPS views_logic LIBS ${wxWidgets_LIBRARIES})
#
# or a folder's own library beside one in a sub-folder (declare the sub-folder
# first; the folder's library then leaves it out):
#
#   talvorn_library(resext DIR resext DEPS core)
#   talvorn_module(textures DEPS resext)
#
# A library's sources are every .cpp below dir except those in tests/ and
# fuzz/ folders, in folders that hold a CMakeLists.txt of their own, in
# folders of libraries declared before it in the same CMakeLists.txt, and
# those matching an EXCLUDE regex. DEPS and LIBS are linked publicly; TEST_LIBS
# only into the tests. All of dir/tests/**/*_test.cpp form one executable
# NAME_tests (in the build's tests/ folder), one CTest entry of that name
# labelled LABEL (default: the top folder's name); the test files see TALVORN_SOURCE_DIR,
# TALVORN_BINARY_DIR and TALVORN_TEST_DATA_DIR (dir/tests/data). Each
# dir/fuzz/*.cpp is a fuzz target fuzz_<file name> (see talvorn_fuzz_target).
#
#   talvorn_fuzz_target(NAME SOURCES ... LIBS ...)
#
# A fuzz target: with TALVORN_FUZZ a libFuzzer executable; in a test build
# the same sources linked with a replay driver of our own (FuzzReplayMain.cpp)
# that feeds the files named on its command line, so every target compiles in
# every test build and CTest replays seed inputs through it (FuzzTargetsReplay).
#
#   talvorn_test_executable(TARGET [LABEL label ...] SOURCES ... LIBS ...)
#
# One GoogleTest executable in the build's tests/ folder, one CTest entry
# labelled LABEL (for tests that can't share their library's executable).

# Test files compile without optimisation in the sanitizer build: they are
# most of the build's compile time and little of its run time (the code under
# test stays at the libraries' level). For the same reason they are not
# instrumented for undefined behaviour, which costs a third of their compile
# time: the code under test keeps both sanitizers, the test code keeps the
# address checks. The shared precompiled header must be built the same way
# to be usable.
# The fuzz targets' own files (the replay driver and each target's entry
# point, not the code they feed) are test code too.
set(TALVORN_TEST_CODE_OPTIONS "")
if(TALVORN_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(TALVORN_TEST_CODE_OPTIONS -O0 -fno-sanitize=undefined)
endif()
# g++ 12 in the optimised build warns of overlapping copies and over-long
# reads inside std::string's operator+ and std::equal that cannot happen (its
# known false positives on the standard library's own code). Test code joins
# strings freely; it keeps the optimised build's output clean.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT TALVORN_SANITIZE)
  list(APPEND TALVORN_TEST_CODE_OPTIONS -Wno-restrict -Wno-stringop-overread)
endif()
function(talvorn_test_compile_options target)
  target_compile_options(${target} PRIVATE ${TALVORN_TEST_CODE_OPTIONS})
endfunction()

# Libraries compile at -Og in the sanitizer build: a quarter less compile
# time than -O1, and their tests spend little of their time in them (window
# code waits for the toolkit and the display, file code for the disk). The
# engines (label engines) keep -O1: their tests search positions. Both
# sanitizers stay on everywhere.
function(talvorn_library_optimisation target label)
  if(TALVORN_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT label STREQUAL "engines")
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# Test files of one executable compile in batches, one translation unit per
# batch: most of a test file's compile time goes to the headers it shares
# with its neighbours (the standard library, the test framework, wx, the
# classes under test) and to the inline code they bring, which a batch parses
# and generates once. Only test executables: library and program files keep
# compiling one by one, so a missing include there still fails the build.
# A test file whose helpers could clash with a neighbour's keeps them in a
# namespace named after the file (namespace talvorn::position_test).
set(TALVORN_TEST_BATCH_SIZE 48 CACHE STRING "Test files per translation unit of a test executable (0: one per file)")
function(talvorn_test_unity_build target)
  if(TALVORN_TEST_BATCH_SIZE GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TALVORN_TEST_BATCH_SIZE})
    # A batch includes its test files, so the compiler takes a fixture in a
    # test file's unnamed namespace for one in a header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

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
  talvorn_test_compile_options(talvorn_test_pch)
  target_precompile_headers(talvorn_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <chrono> <filesystem> <fstream> <functional> <map> <memory> <sstream> <string> <string_view>
    <thread> <vector>)
endfunction()

function(talvorn_test_executable target)
  cmake_parse_arguments(ARG "" "" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  talvorn_test_compile_options(${target})
  talvorn_test_unity_build(${target})
  if(TALVORN_PCH)
    if(NOT TARGET talvorn_test_pch)
      talvorn_test_pch()
    endif()
    target_precompile_headers(${target} REUSE_FROM talvorn_test_pch)
  endif()
  talvorn_discover_tests(${target} LABELS ${ARG_LABEL})
endfunction()

# Lists the tests of a GoogleTest executable after each build and gives CTest
# one test named after the executable that runs them, beside one for each
# test named in talvorn_run_serial (see ListTests.cmake).
#
#   talvorn_discover_tests(TARGET LABELS label ... [TIMEOUT seconds])
function(talvorn_discover_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  string(REPLACE ";" "|" labels "${ARG_LABELS}")
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_ctest.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
      -D TEST_NAME=${target}
      -D TEST_LABELS=${labels}
      -D TEST_SERIAL_TESTS=$<JOIN:$<TARGET_PROPERTY:${target},TALVORN_SERIAL_TESTS>,|>
      -D TEST_SHARDS=$<TARGET_PROPERTY:${target},TALVORN_TEST_SHARDS>
      -D TEST_TIMEOUT=${ARG_TIMEOUT}
      -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
      -D CTEST_FILE=${ctest_file}
      -P ${TALVORN_LIST_TESTS_SCRIPT}
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

function(talvorn_library name)
  cmake_parse_arguments(ARG "" "DIR;LABEL" "DEPS;LIBS;TEST_LIBS;EXCLUDE" ${ARGN})
  if(NOT DEFINED ARG_DIR)
    message(FATAL_ERROR "talvorn_library(${name}): DIR is missing")
  endif()
  get_filename_component(dir ${ARG_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT ARG_LABEL)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
    string(REGEX REPLACE "/.*" "" ARG_LABEL "${relative}")
  endif()

  # Folders of other libraries: those with a CMakeLists.txt of their own and
  # those declared here before.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  set(other_dirs "")
  foreach(list_file IN LISTS own_lists)
    get_filename_component(list_dir ${list_file} DIRECTORY)
    list(APPEND other_dirs ${list_dir})
  endforeach()
  get_property(claimed DIRECTORY PROPERTY TALVORN_LIBRARY_DIRS)
  foreach(claimed_dir IN LISTS claimed)
    string(FIND "${dir}/" "${claimed_dir}/" inside)
    if(inside EQUAL 0)
      message(FATAL_ERROR "talvorn_library(${name}): ${dir} lies in a folder already declared as a library; "
        "declare the sub-folder's library first")
    endif()
    string(FIND "${claimed_dir}/" "${dir}/" contains)
    if(contains EQUAL 0)
      list(APPEND other_dirs ${claimed_dir})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY TALVORN_LIBRARY_DIRS ${dir})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(kept "")
  foreach(src IN LISTS sources)
    file(RELATIVE_PATH inner ${dir} ${src})
    if(inner MATCHES "(^|/)(tests|fuzz)/")
      continue()
    endif()
    set(foreign FALSE)
    foreach(other IN LISTS other_dirs)
      string(FIND "${src}" "${other}/" at)
      if(at EQUAL 0)
        set(foreign TRUE)
        break()
      endif()
    endforeach()
    if(NOT foreign)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(sources ${kept})
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()

  if(sources)
    add_library(${name} STATIC ${sources})
    set_property(GLOBAL APPEND PROPERTY TALVORN_STATIC_LIBRARIES ${name})
    target_link_libraries(${name} PUBLIC talvorn_options ${ARG_DEPS} ${ARG_LIBS} Threads::Threads)
    talvorn_library_optimisation(${name} ${ARG_LABEL})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE talvorn_options ${ARG_DEPS} ${ARG_LIBS})
  endif()

  file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/fuzz/*.cpp)
  foreach(src IN LISTS fuzzers)
    get_filename_component(stem ${src} NAME_WE)
    talvorn_fuzz_target(${stem} SOURCES ${src} LIBS ${name})
  endforeach()
  if(TALVORN_TESTS AND NOT TALVORN_FUZZ)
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

function(talvorn_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(TALVORN_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(TALVORN_TESTS)
    if(NOT TARGET talvorn_fuzz_replay_main)
      add_library(talvorn_fuzz_replay_main OBJECT ${TALVORN_FUZZ_REPLAY_MAIN})
      target_link_libraries(talvorn_fuzz_replay_main PRIVATE talvorn_options)
      talvorn_test_compile_options(talvorn_fuzz_replay_main)
    endif()
    foreach(src IN LISTS ARG_SOURCES)
      if(src MATCHES "(^|/)fuzz/")
        set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS ${TALVORN_TEST_CODE_OPTIONS})
      endif()
    endforeach()
    add_executable(fuzz_${name} ${ARG_SOURCES} $<TARGET_OBJECTS:talvorn_fuzz_replay_main>)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-replay)
    set_property(GLOBAL APPEND PROPERTY TALVORN_FUZZ_TARGETS fuzz_${name})
  endif()
endfunction()

# One CTest entry that replays a few seed inputs through every fuzz target of
# the test build; called once, after every target is declared.
function(talvorn_fuzz_replay_test)
  get_property(targets GLOBAL PROPERTY TALVORN_FUZZ_TARGETS)
  if(NOT targets OR TALVORN_FUZZ OR NOT TALVORN_TESTS)
    return()
  endif()
  set(files "")
  foreach(target IN LISTS targets)
    list(APPEND files $<TARGET_FILE:${target}>)
  endforeach()
  string(REPLACE ";" "|" files "${files}")
  add_test(NAME FuzzTargetsReplay
           COMMAND ${CMAKE_COMMAND} "-DTARGETS=${files}" -DSEEDS=${CMAKE_SOURCE_DIR}/cmake/fuzz-seeds
                   -P ${TALVORN_FUZZ_REPLAY_SCRIPT})
  # Every module has fuzz targets: the replay runs with each module's label.
  set_tests_properties(FuzzTargetsReplay PROPERTIES LABELS "${TALVORN_MODULES};tools;fuzz" TIMEOUT 300)
endfunction()

function(talvorn_module name)
  cmake_parse_arguments(ARG "" "LABEL" "" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  talvorn_library(${name} DIR . LABEL ${ARG_LABEL} ${ARG_UNPARSED_ARGUMENTS})
endfunction()

# Tests that must run alone, e.g. those that drive the virtual display's
# single pointer: each gets a CTest entry of its own, named after it, that
# runs alone, and the executable's entry leaves it out.
#
#   talvorn_run_serial(TARGET Suite.Test ...)
function(talvorn_run_serial target)
  if(NOT TALVORN_TESTS OR TALVORN_FUZZ)
    return()
  endif()
  set_property(TARGET ${target} APPEND PROPERTY TALVORN_SERIAL_TESTS ${ARGN})
endfunction()

# Splits a long test executable's entry into COUNT entries that CTest runs
# side by side (GoogleTest's own sharding), named <target>_<k>of<COUNT>: one
# process for hundreds of slow database tests outlasts its time-out on a
# loaded machine and keeps the other cores idle at the run's end.
#
#   talvorn_test_shards(TARGET COUNT)
function(talvorn_test_shards target count)
  if(NOT TALVORN_TESTS OR TALVORN_FUZZ)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY TALVORN_TEST_SHARDS ${count})
endfunction()
