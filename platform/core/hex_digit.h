#pragma once

namespace Velmor {

// The value of one hexadecimal digit (either case), or -1 for any other character: a byte of text
// or a decoded code point.
constexpr int HexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

}
