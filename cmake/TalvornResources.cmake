# talvorn_resources(TARGET SCRIPT script SYMBOL name [EXPORT])
#
# Compiles a resource script with tools/rescomp into a source file of TARGET.
# The table is reached as talvorn::resources::<name>() through the generated
# header <name>Resources.h (on the target's include path); EXPORT also exports
# it from a shared library as TalvornResourceTable.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(talvorn_resources target)
  cmake_parse_arguments(ARG "EXPORT" "SCRIPT;SYMBOL" "" ${ARGN})
  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources_${target})
  set(cpp ${out}/${ARG_SYMBOL}Resources.cpp)
  set(header ${out}/${ARG_SYMBOL}Resources.h)
  set(export_flag)
  if(ARG_EXPORT)
    set(export_flag --export)
  endif()
  add_custom_command(OUTPUT ${cpp} ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/rescomp/rescomp.py ${script}
            --cpp ${cpp} --header ${header} --symbol ${ARG_SYMBOL} ${export_flag} --depfile ${cpp}.d
    DEPENDS ${script} ${CMAKE_SOURCE_DIR}/tools/rescomp/rescomp.py
    DEPFILE ${cpp}.d
    COMMENT "Compiling resources ${ARG_SCRIPT}")
  target_sources(${target} PRIVATE ${cpp})
  target_include_directories(${target} PRIVATE ${out})
endfunction()
