/*
 * Converts between bytes and Base64 text, three bytes to four characters, by shifting each group
 * through one 32-bit integer. Both directions share the encoder's alphabet string, from which the
 * decoder's lookup table is computed at compile time, so the two cannot disagree.
 */
#include "platform/crypto/base64.h"

#include <array>

namespace Crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character code to its 6-bit value. Everything outside the alphabet stays -1, including
// "=", so the decoding loop needs just one test.
constexpr std::array<int8_t, 256> kValues = [] {
    std::array<int8_t, 256> values {};
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[uint8_t(kAlphabet[i])] = int8_t(i);
    return values;
}();

Velmor::Error Invalid(std::string why)
{
    return { "invalid Base64 text: " + std::move(why) };
}

}

std::string Base64Encode(std::span<uint8_t const> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits. The single byte 0x4D gives group 0x4D0000, whose top
        // sextets are 19 and 16, so the text is "TQ==".
        uint32_t group = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

Velmor::Result<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return Invalid("length " + std::to_string(text.size()) + " is not a multiple of 4");
    size_t padding = 0;
    // A non-empty text has at least four characters after the length check, so reading the second
    // last one stays in range.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        int8_t value = kValues[uint8_t(text[i])];
        if (value < 0)
            return Invalid(text[i] == '=' ? "\"=\" before the end at offset " + std::to_string(i)
                                          : "character outside the alphabet at offset " + std::to_string(i));
        group = group << 6 | uint32_t(value);
        if (i % 4 == 3) {
            bytes.push_back(uint8_t(group >> 16));
            bytes.push_back(uint8_t(group >> 8));
            bytes.push_back(uint8_t(group));
            group = 0;
        }
    }
    // Three characters carry 18 bits for two bytes, leaving 2 over; two characters carry 12 bits
    // for one byte, leaving 4. "TR==" leaves 0001 and is rejected.
    if (padding == 1) {
        if (group & 0x3)
            return Invalid("unused bits before the padding are not zero");
        bytes.push_back(uint8_t(group >> 10));
        bytes.push_back(uint8_t(group >> 2));
    } else if (padding == 2) {
        if (group & 0xF)
            return Invalid("unused bits before the padding are not zero");
        bytes.push_back(uint8_t(group >> 4));
    }
    return bytes;
}

}
