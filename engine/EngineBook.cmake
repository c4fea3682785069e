# The opening book is generated from the master games at build time and compiled in as a
# constant table. The games are not ours to ship, so neither they nor the table live in the
# source tree. engine = engine_core + that table; every consumer links engine.
set(TAVLON_BOOK_PLIES 30 CACHE STRING "Deepest ply the opening book collects from the games")
set(TAVLON_BOOK_MIN_GAMES 5 CACHE STRING "Games a move needs behind it to enter the book")

set(_book_games "${TAVLON_DATA_DIR}/games/ccpd_master_iccs.txt")
set(_book_table "${CMAKE_BINARY_DIR}/generated/engine/book_table.cpp")
if(EXISTS "${_book_games}")
  set(_book_input --games "${_book_games}")
  set(_book_depends "${_book_games}")
  message(STATUS "Opening book: built from ${_book_games}")
else()
  set(_book_input)
  set(_book_depends)
  message(STATUS "Opening book: no master games at ${_book_games}; the book holds the start "
                 "position's entries only")
endif()

file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/generated/engine")
add_custom_command(
  OUTPUT "${_book_table}"
  COMMAND tavlon-bookgen --out "${_book_table}" ${_book_input}
          --plies ${TAVLON_BOOK_PLIES} --min-games ${TAVLON_BOOK_MIN_GAMES}
  DEPENDS tavlon-bookgen ${_book_depends}
  COMMENT "Building the opening book"
  VERBATIM)

add_library(engine_book OBJECT "${_book_table}" book_builtin.cpp)
target_link_libraries(engine_book PRIVATE engine_core tavlon_warnings)
# Linked as objects, not as an archive: the core's lookup refers to the table, and an archive
# listed before the core would be passed over by the linker. The objects alone name only files;
# engine_book itself in the interface makes every consumer wait for them to be built, which
# the Makefile generator needs (Ninja sees the file rule anyway).
add_library(engine INTERFACE)
target_link_libraries(engine INTERFACE engine_core engine_book $<TARGET_OBJECTS:engine_book>)
