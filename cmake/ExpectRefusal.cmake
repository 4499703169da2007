# cmake -DCOMMAND="tool;arg;..." -DMESSAGE=text -P ExpectRefusal.cmake: runs the
# command and fails unless it exits non-zero with MESSAGE in its error output.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "exit 0, a refusal was expected: ${errors}")
endif()
string(FIND "${errors}" "${MESSAGE}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the message \"${MESSAGE}\" is missing: ${errors}")
endif()
