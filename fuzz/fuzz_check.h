#pragma once

// Shared by the fuzz targets: a broken invariant is a fault to report, so abort and libFuzzer keeps
// the input.

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

inline void Check(bool holds, char const* target, char const* what)
{
    if (!holds) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        std::abort();
    }
}

}
