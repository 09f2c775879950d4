#include "tools/printable_text.h"

#include <utf8.h>

#include <cstdio>
#include <iterator>

namespace Tools {

namespace {

void AppendEscaped(std::string& out, uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, digits == 2 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(value));
    out += text;
}

void AppendCharacter(std::string& out, uint32_t c, LineBreaks lineBreaks)
{
    switch (c) {
    case '\n':
        out += lineBreaks == LineBreaks::Keep ? "\n" : "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (c < 0x20 || c == 0x7f)
        AppendEscaped(out, c, 2);
    else if (c >= 0x80 && c <= 0x9f)
        AppendEscaped(out, c, 4);
    else
        utf8::unchecked::append(c, std::back_inserter(out));
}

}

std::string Printable(std::string_view text, LineBreaks lineBreaks)
{
    std::string out;
    out.reserve(text.size());
    auto at = text.begin();
    while (at != text.end()) {
        auto invalid = utf8::find_invalid(at, text.end());
        while (at != invalid)
            AppendCharacter(out, utf8::unchecked::next(at), lineBreaks);
        if (at == text.end())
            break;
        AppendEscaped(out, static_cast<unsigned char>(*at), 2);
        ++at;
    }
    return out;
}

}
