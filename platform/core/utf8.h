#pragma once

#include "platform/core/result.h"

#include <string>
#include <string_view>

namespace Velmor {

// The one UTF-8 codec. Invalid input is never decoded as something else: an invalid or truncated
// sequence, an overlong form, an encoded surrogate or a code point above U+10FFFF is either refused
// (the Strict forms, for outside input) or replaced by U+FFFD (the others, where text must cross
// anyway, e.g. into managed strings). Any thread.

// Whether `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
// `text` with every invalid sequence replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text);

// UTF-16 code units of UTF-8 text; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// UTF-16 code units of UTF-8 text, or an error naming the byte offset of the first invalid sequence.
Result<std::u16string> Utf8ToUtf16Strict(std::string_view text);
// UTF-8 of UTF-16 code units; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Code points of UTF-8 text; invalid sequences become U+FFFD.
std::u32string Utf8ToUtf32(std::string_view text);
// UTF-8 of code points; a surrogate or a value above U+10FFFF becomes U+FFFD.
std::string Utf32ToUtf8(std::u32string_view text);

}
