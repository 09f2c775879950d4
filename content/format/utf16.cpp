/*
 * Converts UTF-8 to UTF-16 by decoding one sequence at a time, moving on a single byte after a
 * malformed one.
 */
#include "content/format/utf16.h"

#include <cstdint>

namespace Tolva {

std::u16string Utf8ToUtf16(std::string_view text)
{
    // Smallest code point for each number of continuation bytes; a lower value is an overlong form
    // and is refused.
    static constexpr uint32_t kMinimum[] = { 0, 0x80, 0x800, 0x10000 };
    std::u16string out;
    // Enough for any input, since no sequence gives more units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t lead = uint8_t(text[i]);
        size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 4;
        // These defaults stand unless a sequence proves valid: E2 82 41 gives U+FFFD twice, then
        // "A".
        uint32_t code = 0xFFFD;
        size_t length = 1;
        if (extra == 0) {
            code = lead;
        } else if (extra <= 3 && i + extra < text.size()) {
            uint32_t value = lead & (0x3Fu >> extra);
            bool valid = true;
            for (size_t k = 1; valid && k <= extra; ++k) {
                uint8_t next = uint8_t(text[i + k]);
                valid = (next & 0xC0) == 0x80;
                value = (value << 6) | (next & 0x3F);
            }
            if (valid && value >= kMinimum[extra] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                code = value;
                length = extra + 1;
            }
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += length;
    }
    return out;
}

}
