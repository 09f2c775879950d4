#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Tolva::Pack {

// CRC-32/MPEG-2 of `bytes` (0xFFFFFFFF for none), as the version logs carry it. Any thread.
uint32_t Crc32(std::span<uint8_t const> bytes);

// XORs data[i] with the low byte of key[i mod key.size()], in place; `key` must not be empty.
// Any thread.
void XorTransform(std::span<uint8_t> data, std::u16string_view key);

// The UTF-16 code units of UTF-8 text (a malformed sequence becomes U+FFFD): the characters a
// key string is made of. Any thread.
std::u16string Utf8ToUtf16(std::string_view text);

}
