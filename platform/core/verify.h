#pragma once

// A programmer's mistake that would otherwise read or write memory it must not (a none result's
// value, an iterator past the end, a list touched off its thread): checked in every build, release
// included, and fatal with the condition, the message and the place. Expected failures of the world
// are results, never a VERIFY.
#define VERIFY(condition, message)                                                           \
    (static_cast<bool>(condition) ? static_cast<void>(0)                                     \
                                  : ::Velmor::VerificationFailed(#condition, message, __FILE__, __LINE__))

namespace Velmor {

// Writes "VERIFY failed: ..." to stderr and aborts.
[[noreturn]] void VerificationFailed(char const* condition, char const* message, char const* file, int line) noexcept;

}
