# The program folder's engines and opening books: the three engine libraries
# installed in the registry under the names they report, each Quendra
# engine's own book in Engines/ and the program's default book in Books/,
# all made from the ECO opening tables of the repository (public domain).
# Every path the registry names is relative to the program folder, so the
# folder can be moved or copied as a whole.

set(program_folder_registry ${CMAKE_BINARY_DIR}/bin/registry.txt)

# Name reported by the library -> its file, relative to the program folder.
# The first is the default engine.
set(program_folder_engines
    "Quendra 13=Engines/libQuendra13.so"
    "Quendra 12.1=Engines/libQuendra121.so"
    "Skarrow 23.0=Engines/libEngine.so")
set(program_folder_default_book "Books/Openings.vtg")

# A registry of an older build gets the keys it lacks added; the rest stays.
if(EXISTS ${program_folder_registry})
  file(READ ${program_folder_registry} registry_text)
  set(registry_additions "")
  if(NOT registry_text MATCHES "Engines4\\]")
    list(GET program_folder_engines 0 default_engine)
    string(REGEX REPLACE "=.*" "" default_engine "${default_engine}")
    string(APPEND registry_additions "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4]\n@=\"${default_engine}\"\n")
  endif()
  foreach(engine IN LISTS program_folder_engines)
    string(REGEX REPLACE "=.*" "" name "${engine}")
    string(REGEX REPLACE "^[^=]*=" "" file "${engine}")
    string(FIND "${registry_text}" "Engines4\\${name}]" found)
    if(found EQUAL -1)
      string(APPEND registry_additions "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\${name}]\n@=\"${file}\"\n")
    endif()
  endforeach()
  if(NOT registry_text MATCHES "\"DefaultBook\"")
    string(APPEND registry_additions
           "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Talvorn 4]\n\"DefaultBook\"=\"${program_folder_default_book}\"\n")
  endif()
  if(registry_additions)
    file(APPEND ${program_folder_registry} "${registry_additions}")
  endif()
endif()

# The opening lines of the books: every line of the ECO tables as a game.
find_program(TALVORN_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
file(GLOB book_eco_tables ${CMAKE_SOURCE_DIR}/databases/eco/tables/*.tsv)
set(eco_lines_pgn ${CMAKE_BINARY_DIR}/books/eco-lines.pgn)
add_custom_command(
  OUTPUT ${eco_lines_pgn}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/books
  COMMAND ${TALVORN_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/eco_lines_pgn.py ${eco_lines_pgn} ${book_eco_tables}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/eco_lines_pgn.py ${book_eco_tables}
  COMMENT "Writing the ECO opening lines as PGN"
  VERBATIM)

set(program_folder_books "")
# Each Quendra engine opens its own book file in Engines/; both read the same
# format and position keys. Every move of the lines enters the book with the
# number of lines through it as its game count (the engines' default book
# style plays only moves of eight or more).
if(TARGET quendra-book)
  set(quendra_books ${CMAKE_BINARY_DIR}/bin/Engines/Quendra12.1.qcs ${CMAKE_BINARY_DIR}/bin/Engines/Q1206SPBook.qcs)
  list(GET quendra_books 0 quendra_book)
  list(GET quendra_books 1 quendra121_book)
  add_custom_command(
    OUTPUT ${quendra_books}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/Engines
    COMMAND quendra-book build ${eco_lines_pgn} ${quendra_book} --max-ply 40 --min-games 1
    COMMAND ${CMAKE_COMMAND} -E copy ${quendra_book} ${quendra121_book}
    DEPENDS quendra-book ${eco_lines_pgn}
    COMMENT "Building the Quendra engines' opening books from the ECO lines"
    VERBATIM)
  list(APPEND program_folder_books ${quendra_books})
endif()

# The program's default book (the registry's "DefaultBook"): what the engine
# pane plays from before any engine thinks, and the book pane shows.
if(TARGET bookbuild)
  set(default_book ${CMAKE_BINARY_DIR}/bin/${program_folder_default_book})
  string(REGEX REPLACE "\\.vtg$" "" default_book_stem "${default_book}")
  set(default_book_files ${default_book} ${default_book_stem}.vto ${default_book_stem}.vtb)
  add_custom_command(
    OUTPUT ${default_book_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/Books
    COMMAND bookbuild ${default_book} ${eco_lines_pgn} --plies 40
    DEPENDS bookbuild ${eco_lines_pgn}
    COMMENT "Building the default opening book from the ECO lines"
    VERBATIM)
  list(APPEND program_folder_books ${default_book_files})
  install(FILES ${default_book_files} DESTINATION Books)
endif()
add_custom_target(program_folder_books ALL DEPENDS ${program_folder_books})
add_dependencies(program_folder program_folder_books)
foreach(target IN ITEMS Quendra13 Quendra121 Engine)
  if(TARGET ${target})
    add_dependencies(program_folder ${target})
  endif()
endforeach()
if(TARGET Engine)
  install(TARGETS Engine LIBRARY DESTINATION Engines)
endif()

# The registry names nothing outside the program folder, and each engine key
# names a library that reports that name.
if(TALVORN_TESTS AND NOT TALVORN_FUZZ AND TARGET engine-uci)
  add_test(NAME ProgramFolderRegistry
           COMMAND ${TALVORN_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/app/shell/tests/program_folder_registry.py
                   ${CMAKE_BINARY_DIR}/bin $<TARGET_FILE:engine-uci>)
  set_tests_properties(ProgramFolderRegistry PROPERTIES LABELS "engines;app" TIMEOUT 120)
endif()
