/*
 * Checks UTF-8 and converts it to and from UTF-16 and UTF-32 with the utfcpp library. Conversions
 * from UTF-8 repair or refuse the input first, because the unchecked library calls after that do
 * no validation. Conversions to UTF-8 replace each bad unit or code point just before appending
 * it.
 */
#include "platform/core/utf8.h"

#include <utf8.h>

#include <iterator>

namespace Velmor {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t c)
{
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}

bool IsValidUtf8(std::string_view text)
{
    return utf8::is_valid(text.begin(), text.end());
}

std::string ReplaceInvalidUtf8(std::string_view text)
{
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    // U+FFFD takes three bytes and may replace a single one, so the text can grow; the extra room
    // covers a few replacements.
    out.reserve(text.size() + 8);
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out), uint32_t(kReplacement));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::string valid = ReplaceInvalidUtf8(text);
    std::u16string out;
    // Enough without regrowth: UTF-8 uses at least one byte for each UTF-16 unit it yields, and
    // four bytes for a pair.
    out.reserve(valid.size());
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

Result<std::u16string> Utf8ToUtf16Strict(std::string_view text)
{
    auto invalid = utf8::find_invalid(text.begin(), text.end());
    if (invalid != text.end())
        return Error { "not UTF-8: an invalid sequence at byte " + std::to_string(invalid - text.begin()) };
    std::u16string out;
    out.reserve(text.size());
    utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Joins a surrogate pair, ten bits from each half: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // Only this unit is consumed, so a valid character right after a lone surrogate
            // survives.
            c = kReplacement;
        }
        utf8::unchecked::append(uint32_t(c), std::back_inserter(out));
    }
    return out;
}

std::u32string Utf8ToUtf32(std::string_view text)
{
    std::string valid = ReplaceInvalidUtf8(text);
    std::u32string out;
    out.reserve(valid.size());
    utf8::unchecked::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::string Utf32ToUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        utf8::unchecked::append(uint32_t(IsScalar(c) ? c : kReplacement), std::back_inserter(out));
    return out;
}

}
