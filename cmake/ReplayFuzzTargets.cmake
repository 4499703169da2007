# Replays the seed inputs of cmake/fuzz-seeds/ (the empty input, a little
# chess text, a block of every byte value, a game followed by a run of NUL
# bytes that a quadratic scan would not get through, a move number beyond
# what an int counts on from) through every fuzz target
# of the test build (their replay drivers). A sanitizer report, abort or trap fails
# the test.
#
#   cmake -DTARGETS=a|b|... -DSEEDS=folder -P ReplayFuzzTargets.cmake

string(REPLACE "|" ";" targets "${TARGETS}")
set(failed "")
foreach(target IN LISTS targets)
  execute_process(COMMAND ${target} ${SEEDS} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors
                  TIMEOUT 120)
  if(NOT result EQUAL 0)
    message("${target}: ${result}\n${output}${errors}")
    list(APPEND failed ${target})
  endif()
endforeach()
list(LENGTH targets count)
if(failed)
  message(FATAL_ERROR "fuzz targets that failed their seeds: ${failed}")
endif()
message("${count} fuzz targets replayed their seeds")
