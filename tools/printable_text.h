#pragma once

#include <string>
#include <string_view>

namespace Tools {

enum class LineBreaks {
    Escape,
    Keep,
};

// `text` made safe to print on a terminal: control characters (C0, DEL and C1, which can move the
// cursor, retitle the window or clear the screen) become visible escapes such as "\x1b" and "\r",
// and bytes that are not UTF-8 the replacement character; everything else is kept. Line feeds are
// kept only when asked, for multi-line messages. Any thread.
std::string Printable(std::string_view text, LineBreaks lineBreaks = LineBreaks::Escape);

}
