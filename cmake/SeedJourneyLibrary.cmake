# cmake -DSERVER=<tavlon-server> -DSEED=<data folder> -DOUT=<file.db> -P SeedJourneyLibrary.cmake
# Imports the seed library for the journeys, unless OUT is current: newer than the server
# program and imported from the same data folder (its ".ok" stamp names the folder).
set(_stamp "${OUT}.ok")
if(EXISTS "${_stamp}" AND "${_stamp}" IS_NEWER_THAN "${SERVER}")
  file(READ "${_stamp}" _from)
  if(_from STREQUAL "${SEED}")
    message(STATUS "journey library ${OUT} is current")
    return()
  endif()
endif()
get_filename_component(_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_dir}")
file(REMOVE "${OUT}" "${OUT}.tmp" "${OUT}.tmp-wal" "${OUT}.tmp-shm" "${_stamp}")
if(NOT EXISTS "${SEED}/games")
  # Without the reference data the journeys run on an empty library.
  message(STATUS "no reference data at ${SEED}: journeys run on an empty library")
  file(WRITE "${_stamp}" "${SEED}")
  return()
endif()
execute_process(COMMAND "${SERVER}" import --db "${OUT}.tmp" --seed "${SEED}"
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "importing ${SEED} failed (${_rc})")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
file(WRITE "${_stamp}" "${SEED}")
