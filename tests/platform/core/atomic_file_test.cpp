#include "platform/core/atomic_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

std::span<uint8_t const> Bytes(std::string_view text)
{
    return { reinterpret_cast<uint8_t const*>(text.data()), text.size() };
}

// What is at the path without following a link.
std::filesystem::file_type TypeAt(std::filesystem::path const& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type();
}

TEST(AtomicFile, ReplacesRegularFilesAndRefusesEverythingElse)
{
    TestSupport::TempDir dir;
    auto victim = dir.Write("victim.txt", "victim");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(dir / "directory");
    std::filesystem::create_symlink(dir / "fifo", dir / "link-to-fifo");
    std::filesystem::create_symlink("/dev/null", dir / "link-to-device");
    dir.Write("old.txt", "old");
    std::filesystem::create_symlink(victim, dir / "link-to-file");

    struct Case {
        char const* name;
        bool written;
        std::filesystem::file_type after;
    } const cases[] = {
        { "new.txt", true, std::filesystem::file_type::regular },
        { "old.txt", true, std::filesystem::file_type::regular },
        // The link is replaced by the file; what it pointed at is not touched.
        { "link-to-file", true, std::filesystem::file_type::regular },
        { "fifo", false, std::filesystem::file_type::fifo },
        { "directory", false, std::filesystem::file_type::directory },
        { "link-to-fifo", false, std::filesystem::file_type::symlink },
        { "link-to-device", false, std::filesystem::file_type::symlink },
    };
    for (auto const& c : cases) {
        auto written = Velmor::WriteFileAtomically(dir / c.name, Bytes("new"));
        EXPECT_EQ(bool(written), c.written) << c.name;
        if (!c.written && !written) {
            EXPECT_NE(written.GetError().message.find("not a regular file"), std::string::npos) << written.GetError().message;
        }
        EXPECT_EQ(TypeAt(dir / c.name), c.after) << c.name;
        if (c.written) {
            EXPECT_EQ(TestSupport::ReadFile(dir / c.name), "new") << c.name;
        }
    }
    EXPECT_EQ(TestSupport::ReadFile(victim), "victim");
    // Nothing is left beside them.
    for (auto const& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".velmor-")) << entry.path();
}

TEST(AtomicFile, AFullDiskKeepsTheOldFile)
{
    TestSupport::TempDir dir;
    auto path = dir.Write("session.json", "old");
    // A file-size limit fails the write as a full disk does (EFBIG instead of ENOSPC).
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 2;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto written = Velmor::WriteFileAtomically(path, Bytes("a longer text"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(TestSupport::ReadFile(path), "old");
    for (auto const& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename(), "session.json");
}

TEST(AtomicFile, LeftoversOfAKilledWriteAreRemovedByTheFilesOwner)
{
    TestSupport::TempDir dir;
    auto mine = dir.Write(".velmor-session.json.a1B2c3.part", "killed");
    auto other = dir.Write(".velmor-prefs.json.a1B2c3.part", "someone else's");
    auto partial = dir.Write(".velmor-dl-session.json.part", "a download");
    Velmor::RemoveLeftoverWrites(dir / "session.json");
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(partial));
}

}
