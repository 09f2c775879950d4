#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace TestSupport {

// True on a CI runner (CI set and not "false"), where scripts/bootstrap has installed every tool.
inline bool InCi()
{
    char const* ci = std::getenv("CI");
    return ci && *ci && std::string_view(ci) != "false" && std::string_view(ci) != "0";
}

}

// Skips the test when a tool it needs is missing on a developer's machine; fails it in CI, where a
// silently skipped test would hide that the tool never ran.
#define VELMOR_SKIP_FOR_MISSING_TOOL(why)               \
    do {                                                \
        if (TestSupport::InCi())                        \
            GTEST_FAIL() << (why) << " (required in CI)"; \
        else                                            \
            GTEST_SKIP() << (why);                      \
    } while (0)
