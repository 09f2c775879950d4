#pragma once

// Structural checks of an assembly image before Mono sees it; bridge internals.

#include "platform/interp/result.h"

#include <cstddef>
#include <span>

namespace Interp::Internal {

// Checks that the PE headers, the section table, the CLI header, the metadata root and its streams
// all lie inside the bytes. Mono opens many truncated images and then reads past their end, so a
// truncated or damaged image must be refused here.
Result<void> CheckImage(std::span<std::byte const> image);

}
