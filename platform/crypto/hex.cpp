/*
 * Converts bytes to hexadecimal text and back, high digit first, so 0x4F and "4f" correspond.
 */
#include "platform/crypto/hex.h"

#include "platform/core/hex_digit.h"

namespace Crypto {

std::string ToHex(std::span<uint8_t const> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return text;
}

Velmor::Result<std::vector<uint8_t>> FromHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return Velmor::Error { "hexadecimal text has an odd number of digits (" + std::to_string(text.size()) + ")" };
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = Velmor::HexDigitValue(text[2 * i]);
        int low = Velmor::HexDigitValue(text[2 * i + 1]);
        // A negative digit value marks a character that is not a digit. The first bad one of the
        // pair is reported: "4g" fails at offset 1, "g4" at offset 0.
        if (high < 0 || low < 0)
            return Velmor::Error { "hexadecimal text has a non-digit at offset " + std::to_string(high < 0 ? 2 * i : 2 * i + 1) };
        bytes[i] = uint8_t(high << 4 | low);
    }
    return bytes;
}

}
