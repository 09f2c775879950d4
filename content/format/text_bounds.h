#pragma once

#include "platform/core/result.h"

#include <cstddef>
#include <string_view>

namespace Tolva {

// Limits on the text files of a package (version log, CRC log, manifests), which come from the
// server or from a device file that anything may have written: larger input is refused before it
// is parsed in full, so a hostile file can neither exhaust memory nor stall the parser.
inline constexpr size_t kMaxLogTextBytes = size_t(16) << 20;
inline constexpr size_t kMaxLogLineBytes = size_t(64) << 10;
inline constexpr size_t kMaxLogRecords = 1'000'000;

// Refuses a version log or CRC log text larger than kMaxLogTextBytes, with a line longer than
// kMaxLogLineBytes, or with more than kMaxLogRecords lines after its first. `what` names the file in
// the error. Any thread.
Velmor::Result<void> CheckLogTextBounds(std::string_view text, std::string_view what);

}
