/*
 * Runs a table of paths through FileToByte: a readable file must give its bytes and log nothing,
 * while a missing file or a folder must give no value and log exactly one exception.
 */
#include "host/hotcode/file_mgr.h"

#include "platform/engine/log/log_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Velmor::Core::FileMgr;

TEST(FileMgr, FileToByteReadsRegularFilesAndLogsTheRest)
{
    TestSupport::TempDir dir;
    dir.Write("data.bin", "abc");
    dir.Write("empty.bin", "");
    std::filesystem::create_directories(dir / "folder");
    struct Case {
        char const* name;
        // No value means that reading must fail; an empty string stands for an existing file of
        // zero bytes, which counts as success.
        std::optional<std::string> bytes;
        char const* exceptionType;
    };
    Case const cases[] = {
        { "data.bin", "abc", nullptr },
        { "empty.bin", "", nullptr },
        { "missing.bin", std::nullopt, "System.IO.FileNotFoundException" },
        { "folder", std::nullopt, "System.IO.IOException" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per row keeps the entry counts below independent of earlier rows.
        Engine::LogCapture capture;
        std::optional<std::vector<uint8_t>> read;
        EXPECT_NO_THROW(read = FileMgr::FileToByte((dir / c.name).string()));
        // Fatal, because the success branch dereferences read.
        ASSERT_EQ(read.has_value(), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(std::string(read->begin(), read->end()), *c.bytes);
            EXPECT_TRUE(capture.Entries().empty());
        } else {
            ASSERT_EQ(capture.Entries().size(), 1u);
            ASSERT_TRUE(capture.Entries()[0].exception);
            EXPECT_EQ(capture.Entries()[0].exception->typeName, c.exceptionType);
            EXPECT_NE(capture.Entries()[0].text.find(c.name), std::string::npos) << capture.Entries()[0].text;
        }
    }
}

}
