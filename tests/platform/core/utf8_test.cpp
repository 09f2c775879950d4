/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32 on valid and broken input. The strict
 * decoder fails on a broken sequence, while the lenient ones put U+FFFD in its place and go on.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Every invalid form is refused by the strict decoder and replaced, never reinterpreted, by the others.
TEST(Utf8, InvalidSequencesAreNeverDecodedAsSomethingElse)
{
    struct Case {
        char const* name;
        // Some literals are split, as in "\xC3" "A", because a hex escape would take the following
        // letter as one more digit.
        std::string bytes;
        // In these rows a broken sequence gives one U+FFFD, not one for each byte: the three bytes
        // E0 80 AF become a single one.
        std::u16string replaced; // what the lenient decoder makes of it
        bool valid;
    };
    Case const cases[] = {
        { "ascii", "abc", u"abc", true },
        { "two to four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", u"\u00E9\u4E2D\U0001F600", true },
        { "empty", "", u"", true },
        { "truncated lead keeps the next character", "\xC3" "A", u"\uFFFD" "A", false },
        { "overlong slash", "\xC0\xAF", u"\uFFFD", false },
        { "overlong three bytes", "\xE0\x80\xAF", u"\uFFFD", false },
        { "encoded surrogate", "\xED\xA0\x80", u"\uFFFD", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD", false },
        { "stray continuation", "a\x80" "b", u"a\uFFFD" "b", false },
        { "truncated at the end", "ab\xE4\xB8", u"ab\uFFFD", false },
        { "invalid byte", "a\xFF", u"a\uFFFD", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Velmor::IsValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(Velmor::Utf8ToUtf16(c.bytes), c.replaced);
        auto strict = Velmor::Utf8ToUtf16Strict(c.bytes);
        EXPECT_EQ(strict.IsOk(), c.valid);
        if (c.valid) {
            // Valid input has nothing to replace, so both decoders must agree.
            EXPECT_EQ(strict.Value(), c.replaced);
        }
        // Round trips through the other forms agree with the lenient decoder.
        EXPECT_EQ(Velmor::Utf16ToUtf8(c.replaced), Velmor::ReplaceInvalidUtf8(c.bytes));
        EXPECT_EQ(Velmor::Utf32ToUtf8(Velmor::Utf8ToUtf32(c.bytes)), Velmor::ReplaceInvalidUtf8(c.bytes));
    }
}

TEST(Utf8, UnpairedSurrogatesAndNonScalarsEncodeAsReplacement)
{
    // EF BF BD is U+FFFD in UTF-8. The high surrogate has no partner, and the "b" after it must
    // survive.
    EXPECT_EQ(Velmor::Utf16ToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Velmor::Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(Velmor::Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // 0x110000 is one past the last code point. Both bad values are replaced separately.
    EXPECT_EQ(Velmor::Utf32ToUtf8(std::u32string { char32_t(0xD800), char32_t(0x110000), U'x' }), "\xEF\xBF\xBD\xEF\xBF\xBDx");
}

}
