#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz target checks beyond "does not crash": a violation aborts, so the fuzzer
// keeps the input and the replay test fails on it.
#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)
