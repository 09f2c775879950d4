#pragma once

#include <string>
#include <string_view>

namespace Tools {

// A log line's rich-text tags for the console: on a terminal, colour tags (<color=#rrggbb>,
// <color=red>...) become its 24-bit colours and the other tags (<b>, <i>, <size=N>) go; elsewhere
// (a file, a pipe, NO_COLOR set) every tag is stripped. Text that is not a tag stays as it is.
std::string ConsoleRichText(std::string_view text, bool terminal);

// Whether standard output is a terminal that takes colours.
bool ConsoleTakesColours();

}
