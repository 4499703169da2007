# talvorn_module(NAME [LABEL label] [DEPS ...] [LIBS ...] [TEST_LIBS ...] [EXCLUDE regex ...])
#
# Declares the library of one top folder. Its sources are every .cpp below the
# folder except those in tests/ and fuzz/ folders and in folders that hold a
# CMakeLists.txt of their own. Tests are tests/**/*_test.cpp, one executable
# each, labelled with LABEL (default: the module name); fuzz targets are fuzz/*.cpp.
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
    foreach(src IN LISTS tests)
      get_filename_component(stem ${src} NAME_WE)
      set(target ${name}_${stem})
      add_executable(${target} ${src})
      target_link_libraries(${target} PRIVATE ${name} ${ARG_TEST_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
      set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      target_compile_definitions(${target} PRIVATE
        TALVORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TALVORN_TEST_DATA_DIR="${dir}/tests/data"
        TALVORN_BINARY_DIR="${CMAKE_BINARY_DIR}")
      gtest_discover_tests(${target}
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 600
        DISCOVERY_TIMEOUT 120)
    endforeach()
  endif()
endfunction()
