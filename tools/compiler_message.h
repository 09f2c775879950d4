#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tools {

// One diagnostic of the C# compiler, as a developer acts on it: where, how bad, which rule, what.
struct CompilerMessage {
    enum class Severity { Error, Warning };

    Severity severity = Severity::Error;
    // The source file as the compiler named it; empty for a message about no place (a missing
    // reference, a missing source file).
    std::string file;
    int line = 0;
    int column = 0;
    std::string code; // "CS0103"
    std::string message;
    // Places the compiler adds to this message ("Location of the symbol related to previous
    // error"), as "file:line:column".
    std::vector<std::string> related;

    // "file:line:column: error CS0103: message", or "error CS2001: message" without a place.
    std::string ToString() const;
};

// The diagnostics in the compiler's output, in order. Lines that are not diagnostics (the summary,
// blank lines) are skipped; a related-location line joins the message before it. Any thread.
std::vector<CompilerMessage> ParseCompilerOutput(std::string_view output);

}
