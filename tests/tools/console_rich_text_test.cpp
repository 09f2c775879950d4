/*
 * Checks the conversion of rich text tags in console messages through a table of inputs. Each text
 * is converted twice, once for a terminal and once for other output, and compared with the
 * expected string for that case.
 */
#include "tools/console_rich_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleRichText, ColourTagsBecomeTerminalColoursAndEveryTagGoesElsewhere)
{
    struct Row {
        char const* text;
        char const* onTerminal;
        char const* elsewhere;
    };
    // In #db4259 the hex pairs db, 42 and 59 become 219, 66 and 89 in the escape sequence. Closing
    // an inner colour emits the outer one again, not a reset.
    Row const rows[] = {
        { "plain text", "plain text", "plain text" },
        { "<color=#db4259>[Velmor Error]</color> 出错", "\x1b[38;2;219;66;89m[Velmor Error]\x1b[0m 出错", "[Velmor Error] 出错" },
        { "<color=orange>warm</color>", "\x1b[38;2;255;166;0mwarm\x1b[0m", "warm" },
        { "<color=red>a<color=#00ff00>b</color>c</color>d", "\x1b[38;2;255;0;0ma\x1b[38;2;0;255;0mb\x1b[38;2;255;0;0mc\x1b[0md", "abcd" },
        { "<b>bold</b> <i>it</i> <size=20>big</size>", "bold it big", "bold it big" },
        // An unclosed colour is reset at the end; text that is no tag stays.
        { "<color=red>open", "\x1b[38;2;255;0;0mopen\x1b[0m", "open" },
        { "a < b and <notatag>", "a < b and <notatag>", "a < b and <notatag>" },
        { "two\n<color=red>lines</color>", "two\n\x1b[38;2;255;0;0mlines\x1b[0m", "two\nlines" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Tools::ConsoleRichText(row.text, true), row.onTerminal);
        EXPECT_EQ(Tools::ConsoleRichText(row.text, false), row.elsewhere);
    }
}

}
