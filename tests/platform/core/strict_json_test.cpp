/*
 * Feeds one table of documents to the strict JSON reader. What it accepts must equal what
 * nlohmann's own parser makes of the same text; what it refuses must name the problem and its line
 * and column.
 */
#include "platform/core/strict_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StrictJson, RefusesWhatTheLibraryWouldLetThroughAndNamesThePlace)
{
    struct Case {
        char const* name;
        std::string text;
        char const* error; // null: accepted
        // Counted from 1. It is the opening quote of the repeated key (1:11 in the first such
        // row), the first character of a number, or one past the end of a text cut short. The
        // empty document has no place.
        char const* where = ""; // line:column of the refusal
    };
    // 300 levels against a limit of 256: the refusal points at bracket 257, the first one too
    // many.
    std::string deep(300, '[');
    deep += std::string(300, ']');
    std::string deepEnough(256, '[');
    deepEnough += std::string(256, ']');
    Case const cases[] = {
        { "an object", R"({ "a": [1, 2.5, "x", null, true], "b": { "c": {} } })", nullptr },
        { "a scalar document", "42", nullptr },
        { "the same key in two objects", R"([{ "a": 1 }, { "a": 2 }])", nullptr },
        { "a field given twice", R"({ "a": 1, "a": 2 })", "doc: field \"a\" is given twice", "1:11" },
        { "a nested field given twice", R"({ "list": [{}, { "k": 1, "k": 2 }] })", "list[1]: field \"k\" is given twice", "1:26" },
        // Strings holding brackets, colons, commas and escaped quotes, and characters of more than
        // one byte, before the refused field on a later line.
        { "a field given twice after tricky strings",
            "{\n  \"名字\": \"金币雨 {[:,\\\"]}\",\n\t\"n\": [true, null, -1.5e3, {}],\n  \"名字\": 2\n}", "doc: field \"名字\" is given twice", "4:3" },
        { "a number out of range", R"({ "list": [1, 2, -1e999] })", "list[2]: the number -1e999 is out of range", "1:18" },
        { "a field's number out of range", "{\n \"v\": 1e400 }", "v: the number 1e400 is out of range", "2:7" },
        { "too deep", deep, "nested deeper than 256 levels", "1:257" },
        { "as deep as allowed", deepEnough, nullptr },
        { "syntax", "{ \"a\": 1,\n  \"b\" 2 }", "not valid JSON: ", "2:7" },
        { "cut short", R"({ "a": )", "not valid JSON: ", "1:8" },
        { "trailing content", R"({} {})", "not valid JSON: ", "1:4" },
        { "invalid UTF-8", "[\"\xff\"]", "not valid JSON: ", "1:3" },
        { "empty", "", "not valid JSON" },
    };
    for (auto const& c : cases) {
        // "doc" stands for the top level in messages; deeper places are given by their path, such
        // as `list[1]`.
        auto read = Velmor::ReadStrictJson(c.text, "doc");
        if (!c.error) {
            // The message is evaluated only when the expectation fails, so a successful result is
            // not asked for its error.
            EXPECT_TRUE(read) << c.name << ": " << read.GetError().message;
            if (read) {
                EXPECT_EQ(read.Value(), nlohmann::json::parse(c.text)) << c.name;
            }
        } else {
            ASSERT_FALSE(read) << c.name;
            // Searched for as a part, since the parser's own detail follows "not valid JSON: ".
            EXPECT_NE(read.GetError().message.find(c.error), std::string::npos) << c.name << ": " << read.GetError().message;
            EXPECT_EQ(read.GetError().Where(), c.where) << c.name << ": " << read.GetError().message;
        }
    }
}

}
