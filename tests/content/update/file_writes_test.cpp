/*
 * Checks which bundle names are accepted, how a name becomes a local path or a URL path, and how
 * whole files and CRC log lines reach the disk. The name tests are tables that touch no files. The
 * write tests each work in a TempDir of their own and read it back through ReadFile or FilesBelow,
 * so a stray temporary file or a lost byte shows as a difference.
 */
#include "content/format/atomic_file.h"
#include "content/format/bundle_file_name.h"
#include "content/format/crc_log.h"
#include "platform/tasks/block_on.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Tolva {
namespace {

using TestSupport::ReadFile;
using TestSupport::TempDir;

// Byte i is seed + 7 * i cut to 8 bits, so seed 1 gives 1, 8, 15. Different seeds differ at every
// position, which tells an old file from its replacement.
std::vector<uint8_t> Bytes(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// Paths are relative to the directory and sorted, because iteration order is unspecified.
// Directories are left out, so an empty one does not show in the result.
std::vector<std::string> FilesBelow(std::filesystem::path const& directory)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file())
            names.push_back(std::filesystem::relative(entry.path(), directory).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BundleFileName, UntrustedNames)
{
    struct Row {
        std::string name;
        bool accepted;
    };
    // Dots are refused as a whole segment, "." or "..", not as part of a longer one, so "..." and
    // "a..b" pass. The NUL row passes its length, 3, because a plain literal would end at "a".
    Row const rows[] = {
        { "ui.ab", true },
        { "dir\\sub\\ui.ab", true },
        { "dir/ui.ab", true },
        { "...", true },
        { "a..b", true },
        { "界面 1.ab", true },
        { "", false },
        { "/etc/passwd", false },
        { "\\share\\x", false },
        { "..", false },
        { "..\\x", false },
        { "a\\..\\..\\x", false },
        { "a/../x", false },
        { "a\\.\\x", false },
        { "a\\\\b", false },
        { "a\\", false },
        { "a//b", false },
        { "C:\\Windows\\x", false },
        { "c:x", false },
        { std::string("a\0b", 3), false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto checked = CheckBundleFileName(row.name);
        EXPECT_EQ(checked.IsOk(), row.accepted);
        if (!checked) {
            EXPECT_NE(checked.GetError().message.find("refused bundle file name"), std::string::npos);
        }
    }
}

TEST(BundleFileName, LocalPathsAndUrlPaths)
{
    struct Row {
        std::string name;
        std::string local;
        std::string url;
    };
    // Escaping works on UTF-8 bytes: "界" is E7 95 8C and becomes %E7%95%8C.
    Row const rows[] = {
        { "ui.ab", "ui.ab", "ui.ab" },
        { "a b.ab", "a b.ab", "a%20b.ab" },
        { "dir name\\file 1.ab", "dir name/file 1.ab", "dir%20name/file%201.ab" },
        { "d\\e\\f", "d/e/f", "d/e/f" },
        { "界\\面.ab", "界/面.ab", "%E7%95%8C/%E9%9D%A2.ab" },
        // Without a "\" the whole name is one segment.
        { "a/b", "a/b", "a%2Fb" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LocalBundleFilePath(row.name), row.local);
        EXPECT_EQ(BundleFileUrlPath(row.name), row.url);
    }
}

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTemporary)
{
    TempDir dir;
    auto path = dir / "pkg/sub/a.ab";
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(1000, 1)));
    // The second write is shorter, so a file overwritten without being cut would keep 1000 bytes
    // and fail the comparison below.
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(10, 2)));
    EXPECT_EQ(ReadFile(path), std::string(reinterpret_cast<char const*>(Bytes(10, 2).data()), 10));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read | std::filesystem::perms::others_read);

    // A directory where the file should go: the write fails and nothing is left behind.
    std::filesystem::create_directories(dir / "pkg/taken");
    auto failed = WriteFileAtomically(dir / "pkg/taken", Bytes(10, 3));
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.GetError().message.find("taken"), std::string::npos);
    // FilesBelow skips the directory "taken", but would list a temporary file left by the failed
    // write.
    EXPECT_EQ(FilesBelow(dir.Path()), std::vector<std::string> { "pkg/sub/a.ab" });
}

TEST(AtomicFile, LargeWritesRunInTheBackground)
{
    TempDir dir;
    struct Row {
        size_t size;
        bool completeOnReturn;
    };
    // The limit is inclusive: a write of exactly that size is done on return, one byte more is
    // not.
    Row const rows[] = { { 0, true }, { kSynchronousWriteLimit, true }, { kSynchronousWriteLimit + 1, false } };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.size);
        auto path = dir / ("f" + std::to_string(row.size));
        auto bytes = Bytes(row.size, 5);
        auto task = WriteFileAtomicallyAsync(path, bytes, Durability::Deferred);
        // Asked before BlockOn, since waiting would make every row complete.
        EXPECT_EQ(task.IsCompleted(), row.completeOnReturn);
        auto written = Tasks::BlockOn(std::move(task));
        ASSERT_TRUE(written.result);
        EXPECT_EQ(written.bytes, bytes);
        EXPECT_EQ(ReadFile(path).size(), row.size);
    }
}

TEST(AtomicFile, LeftoversOfInterruptedWritesAreRemoved)
{
    TempDir dir;
    dir.Write("pkg/.velmor-a1b2c3.part", "half");
    dir.Write("pkg/dir/.velmor-zzzzzz.part", "half");
    dir.Write("pkg/keep.part", "x");
    dir.Write("pkg/.velmor-notes", "x");
    // A leftover needs both the prefix and the ending: "keep.part" lacks the first,
    // ".velmor-notes" the second. Subdirectories are searched too.
    EXPECT_TRUE(RemoveLeftoverTemporaryFiles(dir / "pkg"));
    EXPECT_EQ(FilesBelow(dir / "pkg"), (std::vector<std::string> { ".velmor-notes", "keep.part" }));
    // A missing directory holds none; one that is a file cannot be listed.
    EXPECT_TRUE(RemoveLeftoverTemporaryFiles(dir / "missing"));
    EXPECT_FALSE(RemoveLeftoverTemporaryFiles(dir / "pkg" / "keep.part"));
}

TEST(CrcLogWriter, AppendsWholeLinesAfterAnInterruptedOne)
{
    TempDir dir;
    auto path = dir.Write("CRCLog.txt", "\na.ab|1|t\nb.ab|2"); // cut short by an interruption
    {
        // Opening or appending has to end the cut line first, or the file would hold
        // "b.ab|2c.ab|3|t" as one line.
        auto writer = CrcLogWriter::Open(path);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->Append(FormatCrcLogLine("c.ab", 3, "t")));
        ASSERT_TRUE(writer->Append(FormatCrcLogLine("d.ab", 4, "t")));
        EXPECT_EQ(ReadFile(path), "\na.ab|1|t\nb.ab|2\nc.ab|3|t\nd.ab|4|t\n"); // flushed without closing
        writer->Close();
        EXPECT_FALSE(writer->Append("x"));
    }
    std::unordered_map<std::string, uint32_t> crcs;
    ReadCrcLog(ReadFile(path), crcs);
    // The file names four bundles but three are read: the cut line of b.ab has two fields instead
    // of three and does not count.
    EXPECT_EQ(crcs.size(), 3u);
    EXPECT_FALSE(CrcLogWriter::Open(dir / "missing/CRCLog.txt"));
}

}
}
