/*
 * Reports a failed check on stderr with its message, condition and place, then aborts the process.
 */
#include "platform/core/verify.h"

#include <cstdio>
#include <cstdlib>

namespace Velmor {

void VerificationFailed(char const* condition, char const* message, char const* file, int line) noexcept
{
    std::fprintf(stderr, "VERIFY failed: %s (%s) at %s:%d\n", message, condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}
