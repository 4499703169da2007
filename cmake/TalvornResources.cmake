# talvorn_resources(TARGET SCRIPT script SYMBOL name [EXPORT])
#
# Compiles a resource script with tools/rescomp into a source file of TARGET;
# the script names its commands from the command table platform/CommandTable.def.
# The table is reached as talvorn::resources::<name>() through the generated
# header <name>Resources.h (on the target's include path); EXPORT also exports
# it from a shared library as TalvornResourceTable.
# The system's interpreter first: the generators use Debian's Python packages,
# and an interpreter manager's shims in front of it on PATH cost more than a
# CPU-second per run.
if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python interpreter of the build and the tests")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(talvorn_resources target)
  cmake_parse_arguments(ARG "EXPORT" "SCRIPT;SYMBOL" "" ${ARGN})
  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources_${target})
  set(cpp ${out}/${ARG_SYMBOL}Resources.cpp)
  set(header ${out}/${ARG_SYMBOL}Resources.h)
  set(commands ${CMAKE_SOURCE_DIR}/platform/CommandTable.def)
  set(export_flag)
  if(ARG_EXPORT)
    set(export_flag --export)
  endif()
  add_custom_command(OUTPUT ${cpp} ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/rescomp/rescomp.py ${script}
            --cpp ${cpp} --header ${header} --symbol ${ARG_SYMBOL} ${export_flag} --depfile ${cpp}.d
            --commands ${commands}
    DEPENDS ${script} ${commands} ${CMAKE_SOURCE_DIR}/tools/rescomp/rescomp.py
    DEPFILE ${cpp}.d
    COMMENT "Compiling resources ${ARG_SCRIPT}")
  target_sources(${target} PRIVATE ${cpp})
  # Its data arrays have the same names in every generated table.
  set_source_files_properties(${cpp} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${target} PRIVATE ${out})
endfunction()

# talvorn_resolution_libraries(PREFIX OUTPUT_NAME name SYMBOL symbol GENERATOR script
#                              [GENERATOR_ARGS ...] [DEPENDS ...] [SOURCES ...] EXPORTS map COMMENT text)
#
# One shared library per screen resolution (096, 128, 192): the generator
# (run as GENERATOR --dpi N GENERATOR_ARGS --out DIR --rc DIR/PREFIX.rc)
# draws the resolution's pictures and writes their resource script, which
# becomes the table of lib<name>.NNN.so (targets PREFIX_NNN; the table's
# accessor <symbol>NNN). The library exports what the version script EXPORTS
# lets through; the program folder (build/bin) gets the 96-dpi library as
# lib<name>.so. Target PREFIX builds all three.
function(talvorn_resolution_libraries prefix)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;SYMBOL;GENERATOR;EXPORTS;COMMENT" "GENERATOR_ARGS;DEPENDS;SOURCES" ${ARGN})
  foreach(dpi 096 128 192)
    set(target ${prefix}_${dpi})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/pictures_${dpi})
    math(EXPR dpi_value "${dpi}")
    add_custom_command(OUTPUT ${out}/${prefix}.rc
      COMMAND ${TALVORN_SYSTEM_PYTHON} ${ARG_GENERATOR} --dpi ${dpi_value} ${ARG_GENERATOR_ARGS}
              --out ${out} --rc ${out}/${prefix}.rc
      DEPENDS ${ARG_GENERATOR} ${ARG_DEPENDS}
      COMMENT "${ARG_COMMENT} for ${dpi} dpi")
    add_library(${target} SHARED ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME}.${dpi} PREFIX lib)
    target_link_libraries(${target} PRIVATE platform)
    target_link_options(${target} PRIVATE -Wl,--version-script=${ARG_EXPORTS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARG_EXPORTS})
    talvorn_resources(${target} SCRIPT ${out}/${prefix}.rc SYMBOL ${ARG_SYMBOL}${dpi} EXPORT)
  endforeach()
  add_custom_command(TARGET ${prefix}_096 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${prefix}_096> ${CMAKE_BINARY_DIR}/bin/lib${ARG_OUTPUT_NAME}.so)
  add_custom_target(${prefix} DEPENDS ${prefix}_096 ${prefix}_128 ${prefix}_192)
endfunction()
