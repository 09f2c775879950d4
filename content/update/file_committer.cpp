#include "content/update/file_committer.h"

#include "platform/tasks/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace Tolva {

namespace {

// Syncs waited for at the same time share the file system's journal commits, so a batch syncs its
// files from several threads at once; each waits on the disk, not on a core.
constexpr size_t kSyncThreads = 8;

}

std::vector<Velmor::Result<void>> CommitFiles(std::vector<std::shared_ptr<PartialDownload>> const& files)
{
    std::vector<Velmor::Result<void>> results(files.size(), Velmor::Result<void> {});
    std::atomic<size_t> next { 0 };
    auto sync = [&] {
        if (!FileCommitter::Durable)
            return;
        for (size_t i; (i = next++) < files.size();)
            results[i] = files[i]->SyncData();
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < std::min(files.size(), kSyncThreads); ++t)
        helpers.emplace_back(sync);
    sync();
    for (auto& helper : helpers)
        helper.join();

    // Only bytes on the disk get a name; only names on the disk get a CRC line.
    std::set<std::filesystem::path> directories;
    for (size_t i = 0; i < files.size(); ++i) {
        // After a cancellation no further file is put in place; it stays a partial file.
        if (results[i] && files[i]->Stopped())
            results[i] = Velmor::Error { files[i]->FinalPath().string() + ": the update was cancelled" };
        if (results[i])
            results[i] = files[i]->Rename();
        if (results[i])
            directories.insert(files[i]->FinalPath().parent_path());
    }
    for (auto const& directory : directories) {
        if (!FileCommitter::Durable)
            break;
        if (auto done = SyncDirectory(directory); !done) {
            for (size_t i = 0; i < files.size(); ++i)
                if (results[i] && files[i]->FinalPath().parent_path() == directory)
                    results[i] = done.GetError();
        }
    }
    return results;
}

Tasks::Task<Velmor::Result<void>> FileCommitter::Commit(std::shared_ptr<PartialDownload> partial)
{
    Tasks::TaskCompletionSource<Velmor::Result<void>> done;
    _pending.push_back({ std::move(partial), done });
    if (!_running)
        StartRound();
    co_return co_await done;
}

void FileCommitter::StartRound()
{
    _running = true;
    Tasks::Adopt(Round(shared_from_this(), std::exchange(_pending, {})));
}

Tasks::Task<> FileCommitter::Round(std::shared_ptr<FileCommitter> self, std::vector<Pending> batch)
{
    std::vector<std::shared_ptr<PartialDownload>> files;
    for (auto const& pending : batch)
        files.push_back(pending.partial);
    // A local named apart from the parameters for the capture (GCC 12 and coroutine parameters).
    auto work = [list = std::move(files)] { return CommitFiles(list); };
    auto results = co_await Tasks::RunInBackground(std::move(work));
    auto committer = self;
    committer->_running = false;
    // Files handed in during this round start the next one; completing a file resumes its job at
    // once, and a file that job hands in joins that round or starts another.
    if (!committer->_pending.empty())
        committer->StartRound();
    for (size_t i = 0; i < batch.size(); ++i)
        batch[i].done.SetResult(std::move(results[i]));
}

}
