/*
 * Cuts log text into lines and fields and recognises white space, working on views so that no
 * characters are copied. The trimmer knows only ASCII white space, while the blank-line test also
 * decodes UTF-8, so a line of no-break spaces counts as blank yet survives trimming.
 */
#include "content/format/log_text.h"

namespace Tolva {

std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // After a final separator, start equals the text's size and substr gives an empty last
            // part: "a|" yields "a" and "".
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    return SplitAt(text, '\n');
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    return SplitAt(line, '|');
}

static bool IsAsciiWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimAsciiWhiteSpace(std::string_view text)
{
    while (!text.empty() && IsAsciiWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

static bool IsUnicodeSpace(uint32_t c)
{
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
        || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsBlankLine(std::string_view line)
{
    size_t i = 0;
    while (i < line.size()) {
        auto c = uint8_t(line[i]);
        if (c < 0x80) {
            if (!IsAsciiWhiteSpace(char(c)))
                return false;
            ++i;
            continue;
        }
        // Decode one UTF-8 sequence; anything malformed is not white space.
        int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        // Length 0 means a continuation byte (80 to BF) with no lead byte; the second test keeps
        // the loop below inside the line.
        if (length == 0 || i + length > line.size())
            return false;
        // Keeps the lead byte's payload bits: E3 80 80 starts as 3 and, gaining six bits per
        // following byte, ends as 0x3000, which counts as a space.
        uint32_t point = c & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) {
            auto next = uint8_t(line[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        if (!IsUnicodeSpace(point))
            return false;
        i += length;
    }
    return true;
}

}
