# cmake -DCOMMAND="tool;...;--;-x.pgn" [-DSUCCESS=ON] -P ExpectOperandAfterDoubleDash.cmake:
# runs the command and fails when it took a word after "--" for an option
# (exit 2, or "unknown option" in its error output) or, with SUCCESS, unless
# it exits 0.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET TIMEOUT 60)
if(result EQUAL 2 OR errors MATCHES "unknown option")
  message(FATAL_ERROR "a word after -- was refused (exit ${result}): ${errors}")
endif()
if(SUCCESS AND NOT result EQUAL 0)
  message(FATAL_ERROR "exit ${result}, 0 was expected: ${errors}")
endif()
