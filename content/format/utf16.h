#pragma once

#include <string>
#include <string_view>

namespace Tolva {

// The UTF-16 code units of UTF-8 text (a malformed sequence becomes U+FFFD), as the 16-bit
// characters a key is made of. Any thread.
std::u16string Utf8ToUtf16(std::string_view text);

}
