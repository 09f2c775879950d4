/*
 * Covers the text side of the table in three stages: splitting text into lines, splitting a line
 * into raw cells that are then unquoted, and parsing a whole table into phrases by language and
 * key. Faults do not stop the parse; they are collected as messages that name the line.
 */
#include "game/localization/localization_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Velmor::Core::LocalizationTable;

// Copies the views into owned strings so that they compare with the expected lists; the row's text
// must still be alive when this runs.
std::vector<std::string> Strings(std::vector<std::string_view> const& views)
{
    return { views.begin(), views.end() };
}

TEST(LocalizationTableTest, LinesEndAtLineFeedCarriageReturnOrBoth)
{
    struct Row {
        char const* name;
        std::string text;
        std::vector<std::string> lines;
    };
    Row rows[] = {
        { "LF", "a\nb", { "a", "b" } },
        { "CRLF with a final line end", "a\r\nb\r\n", { "a", "b" } },
        { "CR", "a\rb\r", { "a", "b" } },
        { "mixed", "a\r\nb\rc\nd", { "a", "b", "c", "d" } },
        { "an empty line between", "a\n\nb", { "a", "", "b" } },
        { "CR then CRLF is two ends", "a\r\r\nb", { "a", "", "b" } },
        { "empty text", "", {} },
    };
    for (auto const& row : rows)
        EXPECT_EQ(Strings(LocalizationTable::SplitLines(row.text)), row.lines) << row.name;
}

// Each tricky line as the table's grammar splits it, and the cells' values.
TEST(LocalizationTableTest, CellsSplitAtCommasOutsideQuotes)
{
    struct Row {
        char const* name;
        std::string line;
        std::vector<std::string> values;
    };
    // Whether a comma splits depends on the quotes after it: in the second row the three commas
    // have 2, 1 and 0 quotes behind them, so only the middle one stays inside its cell.
    Row rows[] = {
        { "plain", "key,你好,hello", { "key", "你好", "hello" } },
        { "comma in quotes", "key,\"a, b\",c", { "key", "a, b", "c" } },
        { "doubled quotes", "key,\"say \"\"hi\"\"\",c", { "key", "say \"hi\"", "c" } },
        { "a cell of two quotes is empty", "key,\"\",c", { "key", "", "c" } },
        { "empty cells", "key,,", { "key", "", "" } },
        { "not trimmed", "key, a ,b ", { "key", " a ", "b " } },
        { "doubled quotes without outer quotes", "key,a\"\"b", { "key", "a\"b" } },
        { "a lone quote keeps its comma", "key,\"", { "key,\"" } },
        // An odd number of quotes after a comma keeps it inside a cell.
        { "unbalanced quote", "key,a\"b,c", { "key,a\"b", "c" } },
    };
    for (auto const& row : rows) {
        std::vector<std::string> values;
        for (auto cell : LocalizationTable::SplitCells(row.line))
            values.push_back(LocalizationTable::CellValue(cell));
        EXPECT_EQ(values, row.values) << row.name;
    }
}

TEST(LocalizationTableTest, TableByLanguageWithItsFaultsNamedByLine)
{
    auto table = LocalizationTable::Parse("Key,ZH-CN,en-us\r\n"
                                          "start,开始,Start\r\n"
                                          "short,只有中文\r\n"
                                          "start,又一个,Again\r\n"
                                          "quote,\"“引号”, 逗号\",\"Say \"\"yes\"\"\"\r\n"
                                          "\r\n");
    // Language names are stored in lower case, whatever the header's spelling.
    EXPECT_EQ(table.languages, (std::vector<std::string> { "zh-cn", "en-us" }));
    // The first row of a repeated key keeps its phrase; the later one is only reported.
    EXPECT_EQ(table.phrases.at("zh-cn").at("start"), "开始");
    EXPECT_EQ(table.phrases.at("en-us").at("start"), "Start");
    EXPECT_EQ(table.phrases.at("zh-cn").at("quote"), "“引号”, 逗号");
    EXPECT_EQ(table.phrases.at("en-us").at("quote"), "Say \"yes\"");
    // A row with too few cells is dropped whole, even for the language whose cell it does have.
    EXPECT_FALSE(table.phrases.at("zh-cn").contains("short"));
    EXPECT_EQ(table.errors, (std::vector<std::string> { "line 3: 2 cells, the header has 3", "line 4: the key \"start\" was given before" }));

    struct Row {
        char const* name;
        std::string text;
        std::vector<std::string> errors;
    };
    // Languages are compared after lowering their case, so EN-US collides with en-us.
    Row rows[] = {
        { "no language column", "key\nstart", { "line 1: the header names no language" } },
        { "a language named twice", "key,en-us,EN-US\nstart,a,b", { "line 1: the language \"en-us\" is named twice" } },
        { "empty", "", { "line 1: the table is empty" } },
    };
    for (auto const& row : rows)
        EXPECT_EQ(LocalizationTable::Parse(row.text).errors, row.errors) << row.name;
}

}
