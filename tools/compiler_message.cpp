/*
 * Turns the C# compiler's text output into CompilerMessage records, and a record back into one
 * line of text. ParseCompilerOutput takes the output line by line and first tries ParseBody on the
 * whole line, for messages without a place. Otherwise it splits the line at a "): ", giving the
 * left part to SplitPlace and the right part to ParseBody. Lines that fit neither form are dropped
 * silently.
 */
#include "tools/compiler_message.h"

#include <charconv>

namespace Tools {

namespace {

// The whole text must be one number in int's range: "12" passes, while "12a", " 12" and "+12"
// fail. `value` may have been written even when this returns false.
bool ParseNumber(std::string_view text, int& value)
{
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "path(12,5)" at the end of `head`: the path and the place. Paths may hold parentheses and
// spaces, so the place is the last parenthesised pair.
bool SplitPlace(std::string_view head, std::string& file, int& line, int& column)
{
    if (head.size() < 5 || head.back() != ')')
        return false;
    auto open = head.rfind('(');
    if (open == std::string_view::npos || open == 0)
        return false;
    // For "a (b)/c.cs(12,5)" the place is "12,5" and the file "a (b)/c.cs". A place of more than
    // two numbers fails, as the text after the first comma is then no number.
    auto place = head.substr(open + 1, head.size() - open - 2);
    auto comma = place.find(',');
    if (comma == std::string_view::npos || !ParseNumber(place.substr(0, comma), line) || !ParseNumber(place.substr(comma + 1), column))
        return false;
    file = std::string(head.substr(0, open));
    return true;
}

// "error CS0103: text" or "warning CS0168: text".
bool ParseBody(std::string_view body, CompilerMessage& message)
{
    for (auto [word, severity] : { std::pair { std::string_view("error "), CompilerMessage::Severity::Error }, std::pair { std::string_view("warning "), CompilerMessage::Severity::Warning } }) {
        if (!body.starts_with(word))
            continue;
        auto rest = body.substr(word.size());
        auto colon = rest.find(": ");
        // At least one character must follow "CS" before the colon.
        if (colon == std::string_view::npos || colon < 3 || !rest.starts_with("CS"))
            return false;
        message.severity = severity;
        message.code = std::string(rest.substr(0, colon));
        message.message = std::string(rest.substr(colon + 2));
        return true;
    }
    return false;
}

}

std::string CompilerMessage::ToString() const
{
    std::string text;
    if (!file.empty())
        text = file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
    text += severity == Severity::Error ? "error" : "warning";
    text += code.empty() ? ": " : " ";
    text += code.empty() ? message : code + ": " + message;
    return text;
}

std::vector<CompilerMessage> ParseCompilerOutput(std::string_view output)
{
    std::vector<CompilerMessage> messages;
    while (!output.empty()) {
        auto end = output.find('\n');
        auto line = output.substr(0, end);
        // A last line without a newline empties `output`, which ends the loop.
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        CompilerMessage message;
        if (ParseBody(line, message)) {
            messages.push_back(std::move(message));
            continue;
        }
        // "path(line,column): body", found from the right so that a path with "): " in it still splits.
        for (auto at = line.rfind("): "); at != std::string_view::npos; at = at == 0 ? std::string_view::npos : line.rfind("): ", at - 1)) {
            std::string file;
            int number = 0, column = 0;
            // The rightmost "): " may belong to the message: in "A.cs(12,5): error CS1002: x (y):
            // z" the first try ends at "(y)", which holds no comma, and the next one to the left
            // finds "(12,5)".
            if (!SplitPlace(line.substr(0, at + 1), file, number, column))
                continue;
            auto body = line.substr(at + 3);
            if (body.starts_with("(Location of")) {
                // A location line that comes before any message has nothing to join and is
                // dropped.
                if (!messages.empty())
                    messages.back().related.push_back(file + ":" + std::to_string(number) + ":" + std::to_string(column));
                break;
            }
            if (ParseBody(body, message)) {
                message.file = std::move(file);
                message.line = number;
                message.column = column;
                messages.push_back(std::move(message));
                break;
            }
        }
    }
    return messages;
}

}
