/*
 * Writes more to a capped log than two files can hold, reopens it as a second run would, and
 * checks the sizes and lines of the current and the rotated file.
 */
#include "tools/log_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogFile, KeepsWholeEntriesAndStaysWithinTwiceItsCapAcrossRuns)
{
    TestSupport::TempDir dir;
    auto path = dir / "data" / "velmor.log";
    std::string const entry(100, 'x');
    {
        // Each entry is 101 characters plus a line feed. Nine make 918 bytes and a tenth would
        // make 1020, over the cap, so a full file lies between the 800 and 1000 checked below.
        Tools::LogFile file(path, 1000);
        for (int i = 0; i < 25; i++)
            file.Write(entry + std::to_string(i % 10));
    }
    // A later run appends to what the earlier one left, under the same bound.
    {
        Tools::LogFile file(path, 1000);
        file.Write("Log: the last one");
    }
    auto current = TestSupport::ReadFile(path);
    auto older = TestSupport::ReadFile(std::filesystem::path(path.string() + ".1"));
    EXPECT_LE(current.size(), 1000u);
    EXPECT_LE(older.size(), 1000u);
    EXPECT_GT(older.size(), 800u) << "a rotated file holds what fitted";
    EXPECT_EQ(current.substr(current.size() - 18), "Log: the last one\n");
    // Entries are never cut across the two files.
    for (auto const& text : { current, older })
        for (size_t start = 0; start < text.size();) {
            // Even the last entry must end in a line feed.
            auto end = text.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            auto line = text.substr(start, end - start);
            EXPECT_TRUE(line == "Log: the last one" || line.size() == 101) << line;
            start = end + 1;
        }
}

}
