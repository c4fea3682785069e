# Journeys: the app driven by its scripted driver against a real tavlon-server.
#
# The seed library is imported once per test run into build/<cfg>/journeys/seed.db by the
# test journey_seed_library (a fixture every journey requires; it does nothing when the file
# is newer than the server program and came from the same data folder). Each journey's server
# then starts on a copy of it, so journeys run in parallel without touching each other.
set(TAVLON_JOURNEY_DB "${CMAKE_BINARY_DIR}/journeys/seed.db" CACHE INTERNAL "Journey library")

# tavlon_journey_tests(NAME SOURCES ... [DEPS ...]): a GoogleTest executable of journeys,
# written with tests/support/AppJourney.h.
function(tavlon_journey_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tavlon_warnings platform_core ${ARG_DEPS}
                                        GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAVLON_APP_EXE="$<TARGET_FILE:tavlon>"
    TAVLON_SERVER_EXE="$<TARGET_FILE:tavlon-server>"
    TAVLON_JOURNEY_DB="${TAVLON_JOURNEY_DB}"
    TAVLON_DATA_DIR="${TAVLON_DATA_DIR}"
    TAVLON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(${name} tavlon tavlon-server)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES FIXTURES_REQUIRED journey_library)
endfunction()

if(NOT TEST journey_seed_library)
  add_test(NAME journey_seed_library
           COMMAND ${CMAKE_COMMAND} -DSERVER=$<TARGET_FILE:tavlon-server>
                   -DSEED=${TAVLON_DATA_DIR} -DOUT=${TAVLON_JOURNEY_DB}
                   -P "${CMAKE_CURRENT_LIST_DIR}/SeedJourneyLibrary.cmake")
  set_tests_properties(journey_seed_library PROPERTIES FIXTURES_SETUP journey_library)
endif()
