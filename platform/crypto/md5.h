#pragma once

#include "platform/core/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace Crypto {

using Md5Digest = std::array<uint8_t, 16>;

// The MD5 digest of `bytes`. Fails only when OpenSSL offers no MD5 (a FIPS-only configuration).
// Any thread.
Velmor::Result<Md5Digest> Md5(std::span<uint8_t const> bytes);

// The same as 32 lower-case hexadecimal digits, two per byte in digest order. Any thread.
Velmor::Result<std::string> Md5Hex(std::span<uint8_t const> bytes);

}
