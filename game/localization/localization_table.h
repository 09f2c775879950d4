#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmor::Core {

// Text lookups by std::string_view without making a key string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};
using PhraseMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

// The localisation table's text form: lines end at a line feed, a carriage return or both (a final
// line end adds no line); a comma separates cells when an even number of double quotes follows it
// on its line; a cell of two or more characters that starts and ends with a double quote loses
// them, then every doubled double quote becomes one. Line 0 names the languages from cell 1 on
// (lower-cased); every other line is a key and its text in each language.
struct LocalizationTable {
    // Languages in table order, and each one's map from key to text.
    std::vector<std::string> languages;
    std::unordered_map<std::string, PhraseMap, TextHash, std::equal_to<>> phrases;
    // One message per problem, naming the line (1-based): a header without a language, a language
    // named twice, a line with fewer cells than the header, a key given twice. Such lines (and the
    // later duplicates) are left out; the rest of the table stands.
    std::vector<std::string> errors;

    static LocalizationTable Parse(std::string_view text);

    // The pieces, for tests and the table's users.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    static std::vector<std::string_view> SplitCells(std::string_view line);
    // A cell's value (`_getExactValue`).
    static std::string CellValue(std::string_view cell);
};

}
