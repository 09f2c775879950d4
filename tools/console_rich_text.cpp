/*
 * Converts rich-text markup into terminal colour escapes or plain text. ParseRichText yields the
 * bare characters with one colour each; ConsoleRichText groups neighbours of equal colour into
 * runs and writes an escape wherever the colour changes.
 */
#include "tools/console_rich_text.h"

#include "platform/core/utf8.h"
#include "platform/engine/math_types.h"
#include "platform/engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace Tools {

namespace {

// No tag yields a negative channel: the colour of text outside every colour tag.
constexpr Engine::Color kPlain { -1, -1, -1, -1 };

std::string Channel(float value)
{
    return std::to_string(int(std::lround(std::clamp(value, 0.f, 1.f) * 255)));
}

}

std::string ConsoleRichText(std::string_view text, bool terminal)
{
    if (text.find('<') == std::string_view::npos)
        return std::string(text);
    auto styled = Engine::UI::ParseRichText(text, kPlain, true);
    std::string out;
    Engine::Color current = kPlain;
    size_t runStart = 0;
    // Colours are indexed by UTF-32 character, so runs are cut there and only then converted to
    // UTF-8.
    auto flush = [&](size_t end) { out += Velmor::Utf32ToUtf8(std::u32string_view(styled.text).substr(runStart, end - runStart)); };
    for (size_t i = 0; i < styled.text.size(); i++) {
        if (styled.colors[i] == current)
            continue;
        // The finished run must go out before the escape, or it would take the next run's colour.
        flush(i);
        runStart = i;
        current = styled.colors[i];
        if (terminal)
            out += current == kPlain ? std::string("\x1b[0m") : "\x1b[38;2;" + Channel(current.r) + ";" + Channel(current.g) + ";" + Channel(current.b) + "m";
    }
    flush(styled.text.size());
    // Keeps a colour still open at the end from running into later output.
    if (terminal && current != kPlain)
        out += "\x1b[0m";
    return out;
}

bool ConsoleTakesColours()
{
    // An empty NO_COLOR counts as unset.
    char const* noColor = std::getenv("NO_COLOR");
    char const* term = std::getenv("TERM");
    return isatty(STDOUT_FILENO) && !(noColor && *noColor) && !(term && std::string_view(term) == "dumb");
}

}
