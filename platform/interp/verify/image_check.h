#pragma once

// Structural checks of an assembly image before Mono sees it; bridge internals.

#include "platform/interp/fwd.h"
#include "platform/interp/result.h"

#include <cstddef>
#include <span>

namespace Interp::Internal {

// Checks that the PE headers, the section table, the CLI header, the metadata root and its streams
// all lie inside the bytes. Mono opens many truncated images and then reads past their end, so a
// truncated or damaged image must be refused here.
Result<void> CheckImage(std::span<std::byte const> image);

// Mono's IL verifier over every method body of a loaded image. The JIT compiles what it is given
// unchecked, and type-unsafe code can crash the process: invalid code is refused, and so is
// unverifiable code unless the module declares it (UnverifiableCodeAttribute, as compilers mark
// code with unsafe blocks).
Result<void> VerifyCode(MonoImage* image);

}
