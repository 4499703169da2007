# Run after a GoogleTest executable is built: lists its tests and writes a
# CTest file with one test named after the executable that runs them all but
# those that must run alone (TEST_SERIAL_TESTS, Suite.Test), and one test for
# each of these, named after it and marked RUN_SERIAL.
#
# One process per executable rather than per suite: under the sanitizers a
# process costs a noticeable fraction of a second to start and to check for
# leaks at exit (a window test's process over a second), which with one
# process per suite was a third of the test run.
#
# Inputs: TEST_EXECUTABLE, TEST_NAME, TEST_LABELS (;-list, passed as a|b),
# TEST_SERIAL_TESTS (passed as a|b), TEST_SHARDS (empty or a count: the
# executable's entry becomes that many, <name>_<k>of<count>, each running
# its share of the tests through GoogleTest's sharding), TEST_TIMEOUT,
# TEST_WORKING_DIR, CTEST_FILE.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" labels "${TEST_LABELS}")
string(REPLACE "|" ";" serial_tests "${TEST_SERIAL_TESTS}")
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND tests "${suite}.${test}")
    endif()
  endif()
endforeach()

foreach(serial IN LISTS serial_tests)
  if(NOT serial IN_LIST tests)
    file(REMOVE "${CTEST_FILE}")
    message(FATAL_ERROR "${TEST_EXECUTABLE} has no test ${serial} to run alone")
  endif()
endforeach()

set(properties "LABELS [=[${labels}]=] TIMEOUT ${TEST_TIMEOUT} WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]")
set(text "")
list(REMOVE_ITEM tests ${serial_tests})
if(tests)
  set(filter "")
  if(serial_tests)
    string(REPLACE ";" ":" excluded "${serial_tests}")
    set(filter " [=[--gtest_filter=-${excluded}]=]")
  endif()
  if(TEST_SHARDS GREATER 1)
    math(EXPR last "${TEST_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(shard "${TEST_NAME}_${number}of${TEST_SHARDS}")
      string(APPEND text
        "add_test([=[${shard}]=] [==[${TEST_EXECUTABLE}]==]${filter})\n"
        "set_tests_properties([=[${shard}]=] PROPERTIES ${properties}"
        " ENVIRONMENT [=[GTEST_TOTAL_SHARDS=${TEST_SHARDS};GTEST_SHARD_INDEX=${index}]=])\n")
    endforeach()
  else()
    string(APPEND text
      "add_test([=[${TEST_NAME}]=] [==[${TEST_EXECUTABLE}]==]${filter})\n"
      "set_tests_properties([=[${TEST_NAME}]=] PROPERTIES ${properties})\n")
  endif()
endif()
foreach(serial IN LISTS serial_tests)
  string(APPEND text
    "add_test([=[${serial}]=] [==[${TEST_EXECUTABLE}]==] [=[--gtest_filter=${serial}]=])\n"
    "set_tests_properties([=[${serial}]=] PROPERTIES ${properties} RUN_SERIAL TRUE)\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${text}")
