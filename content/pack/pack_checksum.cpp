/*
 * Computes a checksum, applies a repeating XOR key and turns UTF-8 text into the UTF-16 units such
 * a key is made of. The functions do not call one another; a text key goes through Utf8ToUtf16
 * first and then to XorTransform. The CRC table is built at compile time, so no setup call is
 * needed.
 */
#include "content/pack/pack_checksum.h"

#include <array>
#include <cassert>

namespace Tolva::Pack {

namespace {

constexpr std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> table {};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t reg = n << 24;
        for (int step = 0; step < 8; ++step)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
        table[n] = reg;
    }
    return table;
}();

}

uint32_t Crc32(std::span<uint8_t const> bytes)
{
    uint32_t reg = 0xFFFFFFFFu;
    // The register's top byte XOR the next data byte picks the table entry, which stands for eight
    // division steps at once.
    for (uint8_t b : bytes)
        reg = kTable[(reg >> 24) ^ b] ^ (reg << 8);
    return reg;
}

void XorTransform(std::span<uint8_t> data, std::u16string_view key)
{
    assert(!key.empty() || data.empty());
    // The key repeats: with three units, data[3] meets key[0] again.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] ^= static_cast<uint8_t>(key[i % key.size()]);
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    while (i < text.size()) {
        uint8_t lead = byte(i);
        uint32_t cp = 0xFFFD;
        size_t length = 1;
        size_t need = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 99;
        if (need == 0) {
            cp = lead;
        } else if (need != 99 && i + need < text.size() + 1) {
            uint32_t value = lead & (0x3F >> need);
            size_t k = 1;
            for (; k <= need && i + k < text.size() && (byte(i + k) & 0xC0) == 0x80; ++k)
                value = (value << 6) | (byte(i + k) & 0x3F);
            static constexpr uint32_t kMin[] = { 0, 0x80, 0x800, 0x10000 };
            if (k == need + 1 && value >= kMin[need] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                cp = value;
                length = need + 1;
            } else {
                // Skips the lead and the continuation bytes read, so C0 80 yields one U+FFFD, not
                // two.
                length = k;
            }
        }
        if (cp >= 0x10000) {
            // For example, U+1F600 leaves 0xF600, giving the pair D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

}
