/*
 * Refuses oversized log text in one pass that stores nothing, so it can run before a parser
 * allocates a view for each line.
 */
#include "content/format/text_bounds.h"

#include <cstring>
#include <string>

namespace Tolva {

Velmor::Result<void> CheckLogTextBounds(std::string_view text, std::string_view what)
{
    if (text.size() > kMaxLogTextBytes) {
        return Velmor::Error { std::string(what) + " has " + std::to_string(text.size()) + " bytes, more than the limit of "
            + std::to_string(kMaxLogTextBytes) };
    }
    size_t lines = 0;
    size_t start = 0;
    // Text after the last line feed counts as a line even when empty: "a\nb\n" has three.
    while (start <= text.size()) {
        auto const* found = static_cast<char const*>(std::memchr(text.data() + start, '\n', text.size() - start));
        size_t end = found ? size_t(found - text.data()) : text.size();
        if (end - start > kMaxLogLineBytes) {
            return Velmor::Error { std::string(what) + ": line " + std::to_string(lines + 1) + " has " + std::to_string(end - start)
                + " bytes, more than the limit of " + std::to_string(kMaxLogLineBytes) };
        }
        // The extra one allows for a first line that is not a record; a text of 1,000,001 lines
        // passes and one more is refused.
        if (++lines > kMaxLogRecords + 1)
            return Velmor::Error { std::string(what) + " has more than " + std::to_string(kMaxLogRecords) + " records" };
        if (!found)
            break;
        start = end + 1;
    }
    return {};
}

}
