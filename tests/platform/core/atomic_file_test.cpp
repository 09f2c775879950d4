#include "platform/core/atomic_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The span only borrows the text, so the text must outlive the call that gets the span; the
// literals and named strings used here do.
std::span<uint8_t const> Bytes(std::string_view text)
{
    return { reinterpret_cast<uint8_t const*>(text.data()), text.size() };
}

// What is at the path without following a link.
std::filesystem::file_type TypeAt(std::filesystem::path const& path)
{
    // With an error code the query does not throw: a missing path gives `not_found`, which then
    // fails the comparison with the expected type.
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

    // A refused row must also keep its type: `after` names what was set up there, so a link to a
    // fifo is still a link.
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
        // Asking a successful result for its error stops the process, so the message is read only
        // after a failure; a wrong success has already been reported above.
        if (!c.written && !written) {
            EXPECT_NE(written.GetError().message.find("not a regular file"), std::string::npos) << written.GetError().message;
        }
        EXPECT_EQ(TypeAt(dir / c.name), c.after) << c.name;
        if (c.written) {
            EXPECT_EQ(TestSupport::ReadFile(dir / c.name), "new") << c.name;
        }
    }
    // A write that went through the link would have left "new" here.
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
    // The limit holds for the whole process, so it is saved and put back right after the one
    // write.
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so raising it again needs no privilege. The 13 bytes of the
    // new text do not fit into 2.
    small.rlim_cur = 2;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto written = Velmor::WriteFileAtomically(path, Bytes("a longer text"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The signal's old action returns only after the limit is lifted, and both before the first
    // expectation, whose failure message could hit the limit when it goes to a log file.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(TestSupport::ReadFile(path), "old");
    // The half-written temporary file must be gone too, not just the old content kept.
    for (auto const& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename(), "session.json");
}

TEST(AtomicFile, LeftoversOfAKilledWriteAreRemovedByTheFilesOwner)
{
    TestSupport::TempDir dir;
    // Three names that differ in one respect each: a leftover of session.json, one of another
    // target, and one with the `dl-` prefix that mentions session.json but is no leftover of an
    // atomic write. Only the first may go.
    auto mine = dir.Write(".velmor-session.json.a1B2c3.part", "killed");
    auto other = dir.Write(".velmor-prefs.json.a1B2c3.part", "someone else's");
    auto partial = dir.Write(".velmor-dl-session.json.part", "a download");
    Velmor::RemoveLeftoverWrites(dir / "session.json");
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(partial));
}


// Two writers of one file, as two processes sharing a data directory are: each clears leftovers
// before it writes, as a file's owner does on start, and neither may remove the other's write in
// progress.
TEST(AtomicFile, TwoWritersOfOneFileBothSucceedWhileEachClearsLeftovers)
{
    TestSupport::TempDir dir;
    auto path = dir / "prefs.json";
    // Each payload is a megabyte of one letter, so a file mixed from both writers would equal
    // neither.
    std::string const payloads[] = { std::string(1 << 20, 'a'), std::string(1 << 20, 'b') };
    std::atomic<int> failures { 0 };
    std::string firstFailure;
    std::mutex failureMutex;
    auto writer = [&](std::string const& payload) {
        for (int i = 0; i < 100; i++) {
            // Clearing in each round, not just once, lets the cleanup meet the other thread's
            // temporary file again and again; removing it would make that thread's write fail.
            Velmor::RemoveLeftoverWrites(path);
            if (auto written = Velmor::WriteFileAtomically(path, Bytes(payload), Velmor::Durability::Deferred); !written) {
                std::lock_guard lock(failureMutex);
                // The count and the message change under the same lock, so the message kept
                // belongs to the first failure.
                if (failures++ == 0)
                    firstFailure = written.GetError().message;
            }
        }
    };
    // `std::cref` hands over a reference instead of a copy; the payloads outlive both threads
    // because of the joins.
    std::thread one(writer, std::cref(payloads[0]));
    std::thread two(writer, std::cref(payloads[1]));
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0) << firstFailure;
    auto text = TestSupport::ReadFile(path);
    // Either writer may finish last, so both contents are right.
    EXPECT_TRUE(text == payloads[0] || text == payloads[1]);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // no leftovers
}

// A temporary file whose writer still runs (it holds the file's lock) stays; once the writer is
// gone, it is a leftover.
TEST(AtomicFile, ALiveWritersTemporaryFileIsKeptUntilItsWriterIsGone)
{
    TestSupport::TempDir dir;
    auto live = dir.Write(".velmor-session.json.Live01.part", "being written");
    int fd = ::open(live.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A `flock` belongs to the open file, not to the process, so the cleanup's own open of this
    // path conflicts with it even within one process, and the test can play the other writer.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    Velmor::RemoveLeftoverWrites(dir / "session.json");
    EXPECT_TRUE(std::filesystem::exists(live));
    ::close(fd);
    // Closing the only descriptor released the lock, so the same call now removes the file.
    Velmor::RemoveLeftoverWrites(dir / "session.json");
    EXPECT_FALSE(std::filesystem::exists(live));
}
}
