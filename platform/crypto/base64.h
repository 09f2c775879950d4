#pragma once

#include "platform/core/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Crypto {

// Base64 of `bytes`: standard alphabet (A-Z a-z 0-9 + /), "=" padding to a multiple of 4
// characters, no line breaks. Any thread.
std::string Base64Encode(std::span<uint8_t const> bytes);

// The bytes of Base64 text in the form Base64Encode writes. Rejects anything else: a length that is
// not a multiple of 4, characters outside the alphabet (whitespace included), "=" anywhere but in the
// last two places, and unused low bits that are not zero (so each byte string has one encoding).
// The error names the offending offset. Any thread.
Velmor::Result<std::vector<uint8_t>> Base64Decode(std::string_view text);

}
