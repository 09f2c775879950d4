/*
 * Decodes the text to code points, collects runs of printable ones and writes an escape for each
 * control character between them. Working on code points keeps the bytes of a multi-byte character
 * from being mistaken for C1 controls.
 */
#include "tools/printable_text.h"

#include "platform/core/utf8.h"

#include <cstdio>

namespace Tools {

namespace {

void AppendEscaped(std::string& out, char32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, value < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(value));
    out += text;
}

}

std::string Printable(std::string_view text, LineBreaks lineBreaks)
{
    std::u32string kept;
    std::string out;
    out.reserve(text.size());
    auto flush = [&] {
        out += Velmor::Utf32ToUtf8(kept);
        kept.clear();
    };
    for (char32_t c : Velmor::Utf8ToUtf32(text)) {
        char const* named = nullptr;
        if (c == '\n')
            named = lineBreaks == LineBreaks::Keep ? "\n" : "\\n";
        else if (c == '\r')
            named = "\\r";
        else if (c == '\t')
            named = "\\t";
        bool control = c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f);
        if (!named && !control) {
            kept.push_back(c);
            continue;
        }
        // The run collected so far must go out before the escape, or the order would change.
        flush();
        if (named)
            out += named;
        else
            AppendEscaped(out, c);
    }
    flush();
    return out;
}

}
