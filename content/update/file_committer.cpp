#include "content/update/file_committer.h"

#include "platform/core/process_state.h"
#include "platform/tasks/thread_pool.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Tolva {

namespace {

bool KernelSyncfsReportsErrors();

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Tolva::FileCommitter", Velmor::ProcessState::Stage::Facades, [] {
    FileCommitter::Durable = true;
    FileCommitter::SyncEachFile = !KernelSyncfsReportsErrors();
});

std::string SyncError(std::string const& where, int error)
{
    return "cannot sync " + where + ": " + std::strerror(error);
}

}

bool SyncfsReportsErrors(std::string_view release)
{
    int major = 0, minor = 0;
    auto end = release.data() + release.size();
    auto [afterMajor, majorError] = std::from_chars(release.data(), end, major);
    if (majorError != std::errc {} || afterMajor == end || *afterMajor != '.')
        return false;
    auto [afterMinor, minorError] = std::from_chars(afterMajor + 1, end, minor);
    if (minorError != std::errc {})
        return false;
    return major > 5 || (major == 5 && minor >= 8);
}

namespace {

// Each file and directory on its own: slower, but every write-back error is seen.
Velmor::Result<void> SyncEach(std::vector<std::shared_ptr<PartialDownload>> const& files, std::vector<std::filesystem::path> const& directories)
{
    for (auto const& file : files) {
        if (::fdatasync(file->Fd()) != 0)
            return Velmor::Error { SyncError(file->FinalPath().string(), errno) };
    }
    std::set<std::filesystem::path> unique(directories.begin(), directories.end());
    for (auto const& directory : unique) {
        int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return Velmor::Error { SyncError(directory.string(), errno) };
        bool synced = ::fsync(fd) == 0;
        int error = errno;
        ::close(fd);
        if (!synced)
            return Velmor::Error { SyncError(directory.string(), error) };
    }
    return {};
}

bool KernelSyncfsReportsErrors()
{
    utsname names {};
    return ::uname(&names) == 0 && SyncfsReportsErrors(names.release);
}

}

bool FileCommitter::SyncEachFile = !KernelSyncfsReportsErrors();

Velmor::Result<void> SyncFileSystems(std::vector<std::shared_ptr<PartialDownload>> const& files, std::vector<std::filesystem::path> const& directories)
{
    if (FileCommitter::SyncEachFile)
        return SyncEach(files, directories);
    // syncfs through a file's own descriptor also reports a write-back error of that file's file
    // system since the file was opened, which a descriptor opened now would not.
    std::map<dev_t, int> devices;
    for (auto const& file : files) {
        struct stat status {};
        if (::fstat(file->Fd(), &status) != 0)
            return Velmor::Error { SyncError(file->FinalPath().string(), errno) };
        devices.try_emplace(status.st_dev, file->Fd());
    }
    for (auto const& [device, fd] : devices) {
        if (::syncfs(fd) != 0)
            return Velmor::Error { SyncError("the data directory", errno) };
    }
    for (auto const& directory : directories) {
        struct stat status {};
        if (::stat(directory.c_str(), &status) == 0 && devices.contains(status.st_dev))
            continue;
        int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return Velmor::Error { SyncError(directory.string(), errno) };
        bool synced = ::syncfs(fd) == 0;
        int error = errno;
        ::close(fd);
        if (!synced)
            return Velmor::Error { SyncError(directory.string(), error) };
        devices.try_emplace(status.st_dev, -1);
    }
    return {};
}

Tasks::Task<Velmor::Result<void>> FileCommitter::Commit(std::shared_ptr<PartialDownload> partial)
{
    Tasks::TaskCompletionSource<Velmor::Result<void>> done;
    _written.push_back({ std::move(partial), done });
    Kick();
    co_return co_await done;
}

void FileCommitter::Flush()
{
    _flushing = true;
    if (_wake)
        _wake->TrySetResult();
}

void FileCommitter::Kick()
{
    if (!_syncing && (!_written.empty() || !_renamed.empty())) {
        _syncing = true;
        Tasks::Adopt(SyncRound(shared_from_this()));
    }
    if (!_renaming && !_durable.empty()) {
        _renaming = true;
        Tasks::Adopt(RenameRound(shared_from_this()));
    }
}

Tasks::Task<> FileCommitter::SyncRound(std::shared_ptr<FileCommitter> self)
{
    auto committer = self;
    // Rounds back to back would commit the journal all the time, and every file created or renamed
    // meanwhile waits for those commits; a pause lets the files of the pause share one.
    if (Durable && !committer->_written.empty() && !committer->_flushing) {
        auto since = Tasks::Clock::now() - committer->_lastSync;
        if (since < kSyncInterval) {
            Tasks::TaskCompletionSource<> wake;
            committer->_wake = wake;
            Tasks::MainThread::AddTimer(committer->_lastSync + kSyncInterval, [wake]() mutable { wake.TrySetResult(); });
            co_await wake;
            committer->_wake.reset();
        }
    }
    committer->_flushing = false;
    committer->_lastSync = Tasks::Clock::now();
    auto written = std::exchange(committer->_written, {});
    auto renamed = std::exchange(committer->_renamed, {});
    std::vector<std::shared_ptr<PartialDownload>> files;
    for (auto const& pending : written)
        files.push_back(pending.partial);
    std::vector<std::filesystem::path> directories;
    for (auto const& pending : renamed)
        directories.push_back(pending.partial->FinalPath().parent_path());
    // Locals named apart from the parameters for the capture (GCC 12 and coroutine parameters).
    auto work = [list = std::move(files), places = std::move(directories)]() -> Velmor::Result<void> {
        if (!Durable)
            return {};
        return SyncFileSystems(list, places);
    };
    auto synced = co_await Tasks::RunOn(committer->_threads, std::move(work));
    committer->_syncing = false;
    for (auto& pending : written) {
        if (synced)
            committer->_durable.push_back(std::move(pending));
        else
            pending.done.SetResult(synced.GetError());
    }
    committer->Kick();
    // Completing a file resumes its job at once; a file that job hands in joins the next round.
    for (auto& pending : renamed)
        pending.done.SetResult(synced ? Velmor::Result<void> {} : Velmor::Result<void> { synced.GetError() });
}

Tasks::Task<> FileCommitter::RenameRound(std::shared_ptr<FileCommitter> self)
{
    auto committer = self;
    auto batch = std::exchange(committer->_durable, {});
    std::vector<std::shared_ptr<PartialDownload>> files;
    for (auto const& pending : batch)
        files.push_back(pending.partial);
    // A result, so that an exception of the work (memory) fails the batch instead of leaving its
    // files waiting for good.
    auto work = [list = std::move(files)]() -> Velmor::Result<std::vector<Velmor::Result<void>>> {
        std::vector<Velmor::Result<void>> results;
        results.reserve(list.size());
        for (auto const& file : list) {
            // After a cancellation no further file is put in place; it stays a partial file.
            if (file->Stopped())
                results.push_back(Velmor::Error { file->FinalPath().string() + ": the update was cancelled" });
            else
                results.push_back(file->Rename());
        }
        return results;
    };
    auto renamed = co_await Tasks::RunOn(committer->_threads, std::move(work));
    committer->_renaming = false;
    // A file the failed work may have renamed gets no CRC line: the next check fetches it again.
    auto results = renamed ? std::move(renamed).Value() : std::vector<Velmor::Result<void>>(batch.size(), renamed.GetError());
    std::vector<Pending> failed;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (results[i])
            committer->_renamed.push_back(std::move(batch[i]));
        else
            failed.push_back(std::move(batch[i]));
    }
    committer->Kick();
    for (size_t i = 0, f = 0; i < batch.size(); ++i) {
        if (!results[i])
            failed[f++].done.SetResult(std::move(results[i]));
    }
}

}
