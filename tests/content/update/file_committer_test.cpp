/*
 * Tests how downloaded bytes go from a partial file to their final name. The helpers at the top
 * make predictable contents, derive the expected size and CRC from them, and drive a partial
 * through open, begin, write and verify. One test covers when the resume info exists on disk,
 * another which kernel releases count as reporting write-back errors through syncfs. The last runs
 * twice, once per sync strategy, and commits 300 files along with one stopped and one whose
 * directory is gone.
 */
#include "content/format/verify_helper.h"
#include "content/update/file_committer.h"
#include "content/update/partial_download.h"
#include "platform/core/process_state.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/task.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tolva {
namespace {

using TestSupport::ReadFile;
using TestSupport::TempDir;

std::string Content(size_t size, char seed)
{
    // Every 97th byte varies with its position, so the text is not one repeated character: with
    // seed 'a', byte 97 becomes 'a' + 97 % 13, which is 'g'.
    std::string text(size, seed);
    for (size_t i = 0; i < size; i += 97)
        text[i] = char(seed + i % 13);
    return text;
}

ExpectedFile Expect(std::string const& content)
{
    // The same string supplies both size and CRC, so an expectation always matches its content;
    // the third field stays unset.
    auto crc = VerifyHelper::UpdateCRC32(VerifyHelper::kInitialRegister, { reinterpret_cast<uint8_t const*>(content.data()), content.size() });
    return { int64_t(content.size()), crc, std::nullopt };
}

// A partial file that received all of `content` in one response.
std::shared_ptr<PartialDownload> Received(std::filesystem::path const& finalPath, std::string const& content)
{
    auto opened = PartialDownload::Open(finalPath, Expect(content));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(opened);
    auto partial = std::move(opened).Value();
    // Status 200 at offset 0 stands for a full response, not a continued one; the quoted text is
    // the validator kept for a later resume.
    EXPECT_EQ(partial->Begin(200, 0, "\"v1\""), "");
    EXPECT_EQ(partial->Write({ reinterpret_cast<uint8_t const*>(content.data()), content.size() }), "");
    EXPECT_TRUE(partial->Verify());
    return partial;
}

TEST(PartialDownload, InfoFileIsWrittenWhenAResumeIsWorthIt)
{
    // A large file records what it continues from at once, so that even a killed process resumes
    // it; a small one only when its partial is kept, since fetching it again costs less than one
    // more file per download.
    struct Row {
        size_t size;
        bool infoWhileReceiving;
    };
    Row const rows[] = {
        { 64 * 1024, false },
        { size_t(PartialDownload::kEagerInfoBytes), true },
    };
    TempDir dir;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.size);
        auto finalPath = dir / ("f" + std::to_string(row.size) + ".ab");
        auto content = Content(row.size, 'a');
        auto partial = std::move(PartialDownload::Open(finalPath, Expect(content))).Value();
        ASSERT_EQ(partial->Begin(200, 0, "\"v1\""), "");
        // Only half is written, so the second row shows that the expected size decides, not the
        // bytes received, and that a size of exactly kEagerInfoBytes already counts as large.
        ASSERT_EQ(partial->Write({ reinterpret_cast<uint8_t const*>(content.data()), content.size() / 2 }), "");
        EXPECT_EQ(std::filesystem::exists(PartialDownload::InfoPath(finalPath)), row.infoWhileReceiving);

        // Kept for a later run: the info is there whatever the size, and the next open continues.
        partial->Close();
        EXPECT_TRUE(std::filesystem::exists(PartialDownload::InfoPath(finalPath)));
        auto again = std::move(PartialDownload::Open(finalPath, Expect(content))).Value();
        // For the 64 KiB row this is 32768, the half written before Close.
        EXPECT_EQ(again->Length(), content.size() / 2);
        EXPECT_EQ(again->Validator(), "\"v1\"");
        again->Discard();
        EXPECT_FALSE(std::filesystem::exists(PartialDownload::InfoPath(finalPath)));
        EXPECT_FALSE(std::filesystem::exists(PartialDownload::PartialPath(finalPath)));
    }

    // A partial whose info never reached the disk starts over.
    auto finalPath = dir / "killed.ab";
    auto content = Content(1000, 'k');
    auto partial = std::move(PartialDownload::Open(finalPath, Expect(content))).Value();
    ASSERT_EQ(partial->Begin(200, 0, "\"v1\""), "");
    ASSERT_EQ(partial->Write({ reinterpret_cast<uint8_t const*>(content.data()), 500 }), "");
    // The first partial is still open and was never closed, which mimics a killed process: 500
    // bytes were written, but at this small size no info was.
    auto next = std::move(PartialDownload::Open(finalPath, Expect(content))).Value();
    EXPECT_EQ(next->Length(), 0u);
}

TEST(FileCommitter, SyncsEachFileWhereSyncfsHidesWriteBackErrors)
{
    struct Row {
        char const* release;
        bool wholeFileSystem;
    };
    // The rows put the boundary at 5.8 and need the parts compared as numbers: 5.10 is newer than
    // 5.8, and 6.0 passes despite its smaller minor. A release without a readable major and minor
    // gives false, which selects the slower per-file sync.
    Row const rows[] = {
        { "5.8.0", true },
        { "5.10.43-android12-9-00001", true },
        { "7.3.0-fc-v793", true },
        { "6.0", true },
        { "5.7.19", false },
        { "4.19.113-perf", false },
        { "3.18", false },
        { "", false },
        { "linux", false },
        { "5", false },
        { "5.x", false },
    };
    for (auto const& row : rows)
        EXPECT_EQ(SyncfsReportsErrors(row.release), row.wholeFileSystem) << row.release;
}

class FileCommitterWays : public testing::TestWithParam<bool> {
protected:
    // The switch is static, so it is set for both parameter values rather than relying on what an
    // earlier test left.
    void SetUp() override { FileCommitter::SyncEachFile = GetParam(); }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }
};

INSTANTIATE_TEST_SUITE_P(Syncs, FileCommitterWays, testing::Values(false, true), [](auto const& row) { return row.param ? "EachFile" : "WholeFileSystem"; });

TEST_P(FileCommitterWays, FilesCompleteOnlyOnceInPlaceAndStoppedOnesStayPartial)
{
    Tasks::MainThread::BindToCurrentThread();
    TempDir dir;
    auto committer = std::make_shared<FileCommitter>();
    auto stop = std::make_shared<std::atomic<bool>>(false);

    struct File {
        std::filesystem::path path;
        std::string content;
        std::shared_ptr<PartialDownload> partial;
    };
    std::vector<File> files;
    for (int i = 0; i < 300; ++i) {
        // Two directories, and each file replacing an older one.
        auto path = dir / (i % 2 ? "a" : "b") / ("f" + std::to_string(i) + ".ab");
        dir.Write(std::filesystem::relative(path, dir.Path()).string(), "old");
        auto content = Content(100 + size_t(i), char('a' + i % 20));
        // The list is complete before the first commit, since the coroutines hold references to
        // its elements and a reallocation would leave them dangling.
        files.push_back({ path, content, Received(path, content) });
    }
    auto stopped = dir / "a" / "stopped.ab";
    // Directory "a" stays in place, so the stop flag is the only thing that keeps this file from
    // completing.
    auto stoppedPartial = Received(stopped, Content(50, 's'));
    stoppedPartial->StopWhen(stop);
    auto gone = dir / "gone" / "x.ab";
    auto gonePartial = Received(gone, Content(50, 'g'));
    // Removed only after the partial was received and verified, so the failure has to surface in
    // the commit itself.
    std::filesystem::remove_all(dir / "gone");

    int inPlace = 0;
    // The captures live in the lambda object, not in the coroutine frame, so commitOne must
    // outlive every task it starts. Checks inside use EXPECT, as ASSERT's plain return is not
    // allowed in a coroutine.
    auto commitOne = [&](File const& file) -> Tasks::Task<> {
        auto done = co_await committer->Commit(file.partial);
        EXPECT_TRUE(done);
        // Complete means in place: the new bytes under the final name, no partial beside them.
        EXPECT_EQ(ReadFile(file.path), file.content);
        EXPECT_FALSE(std::filesystem::exists(PartialDownload::PartialPath(file.path)));
        ++inPlace;
    };
    // Files arrive while earlier rounds run, as downloads finish one after another.
    std::vector<Tasks::Task<>> commits;
    for (size_t i = 0; i < files.size(); ++i) {
        commits.push_back(commitOne(files[i]));
        // Drains after i = 49, 99 and so on up to 299, six times in all.
        if (i % 50 == 49)
            Tasks::MainThread::Drain();
    }
    // Set before the stopped partial is committed; the 300 others were never given this flag.
    stop->store(true);
    auto stoppedResult = committer->Commit(stoppedPartial);
    auto goneResult = committer->Commit(gonePartial);
    committer->Flush();
    for (auto& commit : commits)
        Tasks::BlockOn(std::move(commit));
    // The counter is the last step of each coroutine, so 300 shows that all of them ran to their
    // end.
    EXPECT_EQ(inPlace, 300);

    auto stoppedDone = Tasks::BlockOn(std::move(stoppedResult));
    ASSERT_FALSE(stoppedDone);
    EXPECT_NE(stoppedDone.GetError().message.find("cancelled"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(stopped));
    // A stopped commit keeps its partial, leaving the received bytes for a later run.
    EXPECT_TRUE(std::filesystem::exists(PartialDownload::PartialPath(stopped)));

    auto goneDone = Tasks::BlockOn(std::move(goneResult));
    ASSERT_FALSE(goneDone);
    // The error names the file, so a failure among many commits can be traced to its path.
    EXPECT_NE(goneDone.GetError().message.find("x.ab"), std::string::npos);
}

}
}
