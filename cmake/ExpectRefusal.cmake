# cmake -DCOMMAND="tool;arg;..." -DMESSAGE=text [-DABSENT=path] -P ExpectRefusal.cmake:
# runs the command and fails unless it exits non-zero with MESSAGE in its error
# output and, when ABSENT is given, without leaving a file at that path.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "exit 0, a refusal was expected: ${errors}")
endif()
string(FIND "${errors}" "${MESSAGE}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the message \"${MESSAGE}\" is missing: ${errors}")
endif()
if(DEFINED ABSENT AND EXISTS "${ABSENT}")
  message(FATAL_ERROR "the refusal left ${ABSENT} behind")
endif()
