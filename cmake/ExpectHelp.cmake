# cmake -DTOOL=path -P ExpectHelp.cmake: the tool answers --help and -h with
# its usage on standard output and exit 0, makes nothing in the working
# folder doing so, and refuses an unknown option by name with exit 2.
foreach(word IN ITEMS --help -h)
  execute_process(COMMAND ${TOOL} ${word} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors
                  TIMEOUT 20)
  if(NOT result EQUAL 0 OR NOT out MATCHES "usage:")
    message(FATAL_ERROR "${word}: exit ${result}, output \"${out}\", errors \"${errors}\"")
  endif()
  if(EXISTS ${CMAKE_CURRENT_BINARY_DIR}/${word})
    message(FATAL_ERROR "${word} made a file or folder of that name")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} --no-such-option RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors
                TIMEOUT 20)
if(NOT result EQUAL 2 OR NOT errors MATCHES "--no-such-option")
  message(FATAL_ERROR "--no-such-option: exit ${result}, errors \"${errors}\"")
endif()
