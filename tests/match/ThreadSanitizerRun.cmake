# Configures, builds and runs match_controller_tests with ThreadSanitizer in BINARY.
# cmake -DSOURCE=<repo> -DBINARY=<tree> [-DJOBS=N] [-DGENERATOR=Ninja] -P ThreadSanitizerRun.cmake
if(NOT JOBS)
  set(JOBS 2)
endif()
if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc})")
  endif()
endfunction()

run("configure" "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
    -DTAVLON_TSAN=ON -DTAVLON_SANITIZE=OFF -DTAVLON_WERROR=ON -DTAVLON_BENCH=OFF
    -DTAVLON_DATA_DIR=${BINARY}/no-reference-data)
run("build" "${CMAKE_COMMAND}" --build "${BINARY}" --target match_controller_tests
    --parallel ${JOBS})
run("match_controller_tests under ThreadSanitizer" "${BINARY}/bin/match_controller_tests")
