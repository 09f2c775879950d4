#pragma once

#include "platform/core/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Crypto {

// Two lower-case hexadecimal digits per byte, in order. Any thread.
std::string ToHex(std::span<uint8_t const> bytes);

// The bytes written as hexadecimal digits (either case, an even number, nothing else). Any thread.
Velmor::Result<std::vector<uint8_t>> FromHex(std::string_view text);

}
