# Compiler flags shared by every target of the project.
add_library(talvorn_options INTERFACE)
target_include_directories(talvorn_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(talvorn_options INTERFACE -Wall -Wextra)
# 64-bit file offsets and thread-aware system headers everywhere, as
# wxWidgets asks for its users: one setting for every target, so the tests'
# shared precompiled header fits them all.
target_compile_definitions(talvorn_options INTERFACE _FILE_OFFSET_BITS=64)
target_compile_options(talvorn_options INTERFACE -pthread)
if(TALVORN_WERROR)
  target_compile_options(talvorn_options INTERFACE -Werror)
endif()

# lld links the sanitizer builds' large executables in a third of the
# default linker's CPU time (scripts/setup.sh installs it).
option(TALVORN_LLD "Link with lld where it is installed" ON)
if(TALVORN_LLD)
  find_program(TALVORN_LLD_PROGRAM ld.lld)
  if(TALVORN_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(TALVORN_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # -O1 keeps the sanitizer build quick to compile and still fast enough to
  # run; line tables suffice for the sanitizers' stack traces.
  add_compile_options(${_san})
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-O1 -g1)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()
if(TALVORN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(TALVORN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TALVORN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# wxWidgets for the targets that hold windows (platform/ui, widgets/ui, app/shell,
# views, dialogs): link talvorn_wx.
function(talvorn_find_wx)
  if(TARGET talvorn_wx)
    return()
  endif()
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS html core base)
  add_library(talvorn_wx INTERFACE IMPORTED GLOBAL)
  target_include_directories(talvorn_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(talvorn_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(talvorn_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(talvorn_wx INTERFACE ${wxWidgets_LIBRARIES})
endfunction()
