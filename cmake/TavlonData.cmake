# The reference data is read in place, never copied into the repository.
if(EXISTS "${TAVLON_DATA_DIR}/games/ccpd_master_iccs.txt")
  set(TAVLON_HAVE_DATA ON)
  message(STATUS "Reference data: ${TAVLON_DATA_DIR}")
else()
  set(TAVLON_HAVE_DATA OFF)
  message(WARNING "Reference data not found at ${TAVLON_DATA_DIR}: the opening book holds only the "
                  "start position, the server seeds an empty library, data-driven tests are skipped. "
                  "Set -DTAVLON_DATA_DIR=<folder> to point at it.")
endif()
