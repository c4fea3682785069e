# Warning flags for our own targets; third-party headers come in as system headers.
add_library(tavlon_warnings INTERFACE)
target_compile_options(tavlon_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(TAVLON_WERROR)
  target_compile_options(tavlon_warnings INTERFACE -Werror)
endif()
# GCC 12 optimising `"text" + std::string(...)` reports a memcpy that may overlap by some
# 2^63 bytes: a known false positive of that release, printed by every Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tavlon_warnings INTERFACE -Wno-restrict)
endif()

# The instrumented trees carry line tables for the sanitizers' reports; compressed, which
# halves the size of each of their many test programs.
if(TAVLON_FUZZ OR TAVLON_SANITIZE OR TAVLON_TSAN)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

if(TAVLON_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVLON_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Every library the fuzzers link is instrumented for coverage; the fuzzers add the driver.
  # RapidJSON's stack trips the pointer-overflow check on every parse, harmlessly.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-sanitize=pointer-overflow -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAVLON_SANITIZE)
  # UBSan must fail the test, not only print.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAVLON_TSAN)
  if(TAVLON_SANITIZE)
    message(FATAL_ERROR "TAVLON_TSAN and TAVLON_SANITIZE cannot share a build tree")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# tavlon_library(NAME SOURCES... [DEPS ...]) : a library target of one folder, warnings on,
# the repository root on the include path so headers are included as "folder/Header.h".
function(tavlon_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE tavlon_warnings ${ARG_PRIVATE_DEPS} PUBLIC ${ARG_PUBLIC_DEPS})
endfunction()

# tavlon_test(NAME SOURCES... DEPS ...) : a GoogleTest executable registered with CTest.
function(tavlon_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tavlon_warnings ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TAVLON_DATA_DIR="${TAVLON_DATA_DIR}"
                                             TAVLON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
