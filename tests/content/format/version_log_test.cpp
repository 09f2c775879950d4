/*
 * Pins down the bar-separated text of version logs and CRC logs, from header and entry lines down
 * to blank lines and decimal limits. The two logs treat bad lines differently: a version log line
 * that cannot be read returns an error, while a CRC log line is skipped and reading goes on.
 * Tables of lines with expected results drive most of it, and the formatted CRC line has the three
 * fields that the CRC reader accepts.
 */
#include "content/format/crc_log.h"
#include "content/format/log_text.h"
#include "content/format/version_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Tolva {
namespace {

TEST(VersionLog, HeaderVersionAndPackageType)
{
    struct Row {
        std::string line;
        bool server;
        std::optional<int32_t> version; // none: the header is refused
        PackageType type = PackageType::Normal;
    };
    // The package type is matched unevenly: "true" is trimmed and may be in any case, but "origin"
    // must match exactly, so "Origin" and " origin" fall back to Normal. A server header needs a
    // third field even if it is empty, so "t|3|" passes and "t|3" is refused. The other kind is
    // content with two.
    Row const rows[] = {
        { "2024-05-01 10:00|3|true", true, 3, PackageType::Encrypt },
        { "t|3|TRUE", true, 3, PackageType::Encrypt },
        { "t|3| True \r", true, 3, PackageType::Encrypt },
        { "t|3|origin", true, 3, PackageType::Origin },
        { "t|3|Origin", true, 3, PackageType::Normal },
        { "t|3| origin", true, 3, PackageType::Normal },
        { "t|3|false", true, 3, PackageType::Normal },
        { "t|3|yes", true, 3, PackageType::Normal },
        { "t|3|", true, 3, PackageType::Normal },
        { "t| 7 |false|more", true, 7, PackageType::Normal },
        { "t|-5|false", true, -5, PackageType::Normal },
        { "t|2147483647|false", true, 2147483647 },
        { "t|2147483648|false", true, std::nullopt },
        { "t|3", true, std::nullopt },
        { "t|x|true", true, std::nullopt },
        { "t||true", true, std::nullopt },
        { "INIT|0", false, 0 },
        { "INIT|12|origin", false, 12 },
        { "INIT", false, std::nullopt },
        { "INIT|zero", false, std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.line);
        auto version = ReadHeaderVersion(row.line, row.server);
        ASSERT_EQ(version.IsOk(), row.version.has_value()) << (version ? "" : version.GetError().message);
        if (!row.version)
            continue;
        EXPECT_EQ(version.Value(), *row.version);
        if (row.server) {
            // Index 2 exists here because a server header with fewer than three fields was refused
            // above.
            EXPECT_EQ(ReadPackageType(SplitFields(row.line)[2]), row.type);
        }
    }
    // The build time is simply the first field, not parsed as a date, so the word INIT comes back
    // as it is.
    EXPECT_EQ(ReadHeaderBuildTime("INIT|0"), "INIT");
    EXPECT_EQ(ReadHeaderBuildTime("2024-05-01 10:00|3|true"), "2024-05-01 10:00");
}

TEST(VersionLog, EntryLines)
{
    struct Row {
        std::string line;
        bool valid;
        std::string name = "";
        int64_t size = 0;
        uint32_t crc = 0;
    };
    // Fields after the third are ignored, and spaces or a carriage return around numbers are
    // dropped. The valid rows reach the top of a signed 64-bit size and an unsigned 32-bit CRC;
    // 4294967296 is one too many and is refused, not wrapped to 0.
    Row const rows[] = {
        { "ui.ab|1024|305419896", true, "ui.ab", 1024, 305419896 },
        { "dir\\ui.ab|0|0|ignored|fields", true, "dir\\ui.ab", 0, 0 },
        { "a|9223372036854775807|4294967295\r", true, "a", 9223372036854775807, 4294967295u },
        { "a| 12 | 34 ", true, "a", 12, 34 },
        { "a|+12|34", true, "a", 12, 34 },
        { "a|12", false },
        { "a", false },
        { "a|x|1", false },
        { "a|1|-1", false },
        { "a|1|4294967296", false },
        { "a|1|0x10", false },
        { "a|1.5|1", false },
        { "a||1", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.line);
        auto entry = ReadVersionLogEntry(row.line);
        ASSERT_EQ(entry.IsOk(), row.valid);
        if (!row.valid) {
            EXPECT_NE(entry.GetError().message.find(row.line.substr(0, 1)), std::string::npos);
            continue;
        }
        EXPECT_EQ(entry->FileName, row.name);
        EXPECT_EQ(entry->Size, row.size);
        EXPECT_EQ(entry->Crc, row.crc);
    }
}

TEST(VersionLog, LinesAndBlankLines)
{
    auto lines = SplitLines("h|1|x\na|1|2\n\n");
    ASSERT_EQ(lines.size(), 4u); // a final line feed gives one more, empty line
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(SplitLines("").size(), 1u);
    // The empty middle field is kept, otherwise later fields would move to the wrong index.
    EXPECT_EQ(SplitFields("a||b").size(), 3u);

    // The last two hold the ideographic space U+3000 and the no-break space U+00A0, so blankness
    // is judged on decoded characters and not on ASCII alone.
    for (std::string blank : { "", " ", "\t\r", "\xE3\x80\x80", " \xC2\xA0 " })
        EXPECT_TRUE(IsBlankLine(blank)) << blank;
    // "\xE3\x80" is a cut-off U+3000: incomplete or invalid UTF-8 counts as content.
    for (std::string text : { "a", " |", "\xE4\xB8\xAD", "\xE3\x80", "\xFF" })
        EXPECT_FALSE(IsBlankLine(text)) << text;
}

TEST(CrcLog, ReadingRuleLastValidLineWins)
{
    // Exactly three fields are needed, so both c.ab with four and d.ab with two are dropped. For
    // a.ab the later 9 replaces 1. The last line has no line feed and still counts.
    std::string const text = "\n"
                             "a.ab|1|2024-01-01\n"
                             "b.ab|not a number|t\n"
                             "c.ab|2|t|extra field\n"
                             "d.ab|3\n"
                             "   \n"
                             "e.ab|4294967296|t\n"
                             "a.ab|9|2024-01-02\n"
                             "dir\\f.ab|7|t\n"
                             "b.ab|x|t\n"
                             "g.ab| 5 |t";
    std::unordered_map<std::string, uint32_t> crcs;
    ReadCrcLog(text, crcs);
    std::unordered_map<std::string, uint32_t> const expected = { { "a.ab", 9 }, { "dir\\f.ab", 7 }, { "g.ab", 5 } };
    EXPECT_EQ(crcs, expected);

    // Emptied first, so any entry found below must come from the second read.
    crcs.clear();
    ReadCrcLog("\n", crcs); // a new CRC log holds one empty line
    EXPECT_TRUE(crcs.empty());
}

TEST(CrcLog, LineFormat)
{
    EXPECT_EQ(FormatCrcLogLine("dir\\a.ab", 4294967295u, "2024-05-01 10:00:00"), "dir\\a.ab|4294967295|2024-05-01 10:00:00\n");
}

TEST(LogText, ParseDecimalLimits)
{
    EXPECT_EQ(ParseDecimal<int32_t>("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ParseDecimal<int32_t>("-2147483649"), std::nullopt);
    // A minus sign is accepted for an unsigned type as long as the value is zero.
    EXPECT_EQ(ParseDecimal<uint32_t>("-0"), 0u);
    EXPECT_EQ(ParseDecimal<uint32_t>("- 1"), std::nullopt);
    // Twenty nines exceed even the unsigned 64-bit range, so overflow has to be noticed while
    // digits are added up.
    EXPECT_EQ(ParseDecimal<int64_t>("99999999999999999999"), std::nullopt);
    EXPECT_EQ(ParseDecimal<int32_t>(" "), std::nullopt);
}

}
}
