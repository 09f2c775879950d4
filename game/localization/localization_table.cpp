/*
 * Parses the localisation table from text into one map per language. Parse cuts the text into
 * lines and each line into cells, and CellValue unquotes a cell when its value is needed. Lines
 * and cells are views into the input, while the finished table owns copies. Lines are cut before
 * quotes are considered, so a quoted cell cannot contain a line break. A problem adds a message to
 * `errors` and parsing carries on with what remains.
 */
#include "game/localization/localization_table.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace Velmor::Core {

namespace {

std::string Lower(std::string text)
{
    // The table's language names are ASCII tags ("zh-cn"); other bytes stay as they are.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}

// Blank lines inside the text are kept as empty views, so an index plus one is the line number
// used in messages. "a\n\nb" gives "a", "" and "b".
std::vector<std::string_view> LocalizationTable::SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        // A carriage return and line feed pair is one line end; without the skip it would produce
        // an extra empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// For `a,"b,c",d` the count starts at 2. The first comma sees 2 and separates, the one inside the
// quotes sees 1 and does not, and the last sees 0 and separates, giving `a`, `"b,c"` and `d`.
std::vector<std::string_view> LocalizationTable::SplitCells(std::string_view line)
{
    // A comma separates when the quotes after it are even in number: count them once from the end.
    size_t quotesAfter = size_t(std::count(line.begin(), line.end(), '"'));
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            --quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so a line always has at least one cell and "a," has two.
    cells.push_back(line.substr(start));
    return cells;
}

// The cell `"say ""hi"""` first loses its outer quotes and then becomes `say "hi"`. Doubled quotes
// are also reduced in a cell that has no outer quotes.
std::string LocalizationTable::CellValue(std::string_view cell)
{
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    std::string value;
    value.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        value += cell[i];
        if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"')
            ++i;
    }
    return value;
}

LocalizationTable LocalizationTable::Parse(std::string_view text)
{
    LocalizationTable table;
    auto lines = SplitLines(text);
    if (lines.empty()) {
        table.errors.push_back("line 1: the table is empty");
        return table;
    }
    auto header = SplitCells(lines[0]);
    if (header.size() < 2)
        table.errors.push_back("line 1: the header names no language");
    // Entry i - 1 belongs to header cell i. The pointers stay valid while `phrases` grows, because
    // an unordered_map does not move its elements on a rehash.
    std::vector<PhraseMap*> columns;
    for (size_t i = 1; i < header.size(); ++i) {
        std::string language = Lower(CellValue(header[i]));
        if (table.phrases.contains(language)) {
            table.errors.push_back("line 1: the language \"" + language + "\" is named twice");
            // The null keeps the later columns aligned: the header `key,en,EN,fr` gives en, null,
            // fr, and cells under the null are skipped.
            columns.push_back(nullptr);
            continue;
        }
        table.languages.push_back(language);
        columns.push_back(&table.phrases[language]);
    }
    std::unordered_set<std::string> keys;
    for (size_t n = 1; n < lines.size(); ++n) {
        // Blank lines (a table's trailing empty line) hold no entry.
        if (lines[n].empty())
            continue;
        std::string place = "line " + std::to_string(n + 1) + ": ";
        auto cells = SplitCells(lines[n]);
        // Surplus cells are ignored. A short line is left out before its key is recorded, so a
        // later complete line may still use that key.
        if (cells.size() < header.size()) {
            table.errors.push_back(place + std::to_string(cells.size()) + " cells, the header has " + std::to_string(header.size()));
            continue;
        }
        std::string key = CellValue(cells[0]);
        // The first line with a key wins, and the insertion doubles as the test for a repeat.
        if (!keys.insert(key).second) {
            table.errors.push_back(place + "the key \"" + key + "\" was given before");
            continue;
        }
        for (size_t i = 1; i < header.size(); ++i)
            if (columns[i - 1])
                columns[i - 1]->emplace(key, CellValue(cells[i]));
    }
    return table;
}

}
