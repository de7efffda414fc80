#pragma once

#include <cstdio>
#include <cstdlib>

// A property that does not hold is a finding: libFuzzer keeps the input
// that made it fail.
#define VERIFICA(c)                                                                                                    \
    do {                                                                                                               \
        if (!(c)) {                                                                                                    \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #c, __FILE__, __LINE__);                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
