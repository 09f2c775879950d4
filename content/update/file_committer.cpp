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

enum class IfGone { Fail, Skip };

// Opens `path` with `flags` and syncs it; a file gone meanwhile may count as done (its rename then
// fails on its own).
Velmor::Result<void> SyncPath(std::filesystem::path const& path, int flags, IfGone ifGone)
{
    int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && ifGone == IfGone::Skip)
        return {};
    if (fd < 0)
        return Velmor::Error { SyncError(path.string(), errno) };
    bool synced = ((flags & O_DIRECTORY) ? ::fsync(fd) : ::fdatasync(fd)) == 0;
    int error = errno;
    ::close(fd);
    if (!synced)
        return Velmor::Error { SyncError(path.string(), error) };
    return {};
}

// Each file and directory on its own: slower, but every write-back error is seen (a descriptor
// opened after a write-back error that nobody has seen yet still reports it).
Velmor::Result<void> SyncEach(std::vector<std::filesystem::path> const& files, std::vector<std::filesystem::path> const& directories)
{
    for (auto const& file : files)
        TRY(SyncPath(file, 0, IfGone::Skip));
    for (auto const& directory : std::set<std::filesystem::path>(directories.begin(), directories.end()))
        TRY(SyncPath(directory, O_DIRECTORY, IfGone::Fail));
    return {};
}

bool KernelSyncfsReportsErrors()
{
    static bool const reports = [] {
        utsname names {};
        return ::uname(&names) == 0 && SyncfsReportsErrors(names.release);
    }();
    return reports;
}

}

bool FileCommitter::SyncEachFile = !KernelSyncfsReportsErrors();

FileSystemSyncs::~FileSystemSyncs()
{
    for (auto const& [device, fd] : _descriptors)
        ::close(fd);
}

Velmor::Result<void> FileSystemSyncs::Sync(std::vector<std::filesystem::path> const& files, std::vector<std::filesystem::path> const& directories)
{
    if (FileCommitter::SyncEachFile)
        return SyncEach(files, directories);
    // Where files were written, and where renames were made (a rename whose directory went is
    // not durable: that fails the round).
    std::map<std::filesystem::path, bool> places;
    for (auto const& file : files)
        places.emplace(file.parent_path(), false);
    for (auto const& directory : directories)
        places[directory] = true;
    std::set<dev_t> synced;
    for (auto const& [place, renamedInto] : places) {
        struct stat status {};
        if (::stat(place.c_str(), &status) != 0) {
            // Gone meanwhile: the renames into it fail, each for its own file.
            if (errno == ENOENT && !renamedInto)
                continue;
            return Velmor::Error { SyncError(place.string(), errno) };
        }
        if (!synced.insert(status.st_dev).second)
            continue;
        // One descriptor per file system for the committer's life: syncfs reports to it every
        // write-back error of that file system since it was opened.
        auto found = _descriptors.find(status.st_dev);
        if (found == _descriptors.end()) {
            int fd = ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                return Velmor::Error { SyncError(place.string(), errno) };
            found = _descriptors.emplace(status.st_dev, fd).first;
        }
        if (::syncfs(found->second) != 0)
            return Velmor::Error { SyncError(place.string(), errno) };
    }
    return {};
}

Tasks::Task<Velmor::Result<void>> FileCommitter::Commit(std::shared_ptr<PartialDownload> partial)
{
    Tasks::TaskCompletionSource<Velmor::Result<void>> done;
    // The bytes are all written; the syncs and the rename go by name. Files waiting here hold no
    // descriptor, however many finish within a round: the write-back thread closes each at once,
    // and past a few waiting for it the file waits for its sync round alone.
    if (Durable && _writingBack.load() < kWriteBackDescriptors) {
        if (int fd = partial->ReleaseWritten(); fd >= 0) {
            ++_writingBack;
            _writeBack.Submit([fd, count = &_writingBack] {
                ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                ::close(fd);
                --*count;
            });
        }
    }
    partial->CloseWritten();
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

void FileCommitter::SetFilesToCome(int64_t count)
{
    _filesToCome = count;
    if (_wake && NearTheEnd())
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
    // meanwhile waits for those commits; a pause lets the files of the pause share one. Near the
    // end the pause is short, so that few files are left to rename after the last one's sync.
    bool paused = false;
    while (Durable && !committer->_written.empty() && !committer->_flushing) {
        bool nearTheEnd = committer->NearTheEnd();
        auto due = committer->_lastSync + (nearTheEnd ? kSyncIntervalAtTheEnd : kSyncInterval);
        if (Tasks::MainThread::Now() >= due) {
            paused = !nearTheEnd;
            break;
        }
        Tasks::TaskCompletionSource<> wake;
        committer->_wake = wake;
        Tasks::MainThread::AddTimer(due, [wake]() mutable { wake.TrySetResult(); });
        co_await wake;
        committer->_wake.reset();
    }
    committer->_flushing = false;
    committer->_lastSync = Tasks::MainThread::Now();
    auto written = std::exchange(committer->_written, {});
    if (paused)
        committer->_roundFiles = int64_t(written.size());
    auto renamed = std::exchange(committer->_renamed, {});
    std::vector<std::filesystem::path> files;
    for (auto const& pending : written)
        files.push_back(pending.partial->PartialFilePath());
    std::vector<std::filesystem::path> directories;
    for (auto const& pending : renamed)
        directories.push_back(pending.partial->FinalPath().parent_path());
    // Locals named apart from the parameters for the capture (GCC 12 and coroutine parameters).
    // One sync round at a time uses the descriptors.
    auto work = [syncs = &committer->_syncs, list = std::move(files), places = std::move(directories)]() -> Velmor::Result<void> {
        if (!Durable)
            return {};
        return syncs->Sync(list, places);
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
    std::vector<std::pair<Pending, Velmor::Result<void>>> failed;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (results[i])
            committer->_renamed.push_back(std::move(batch[i]));
        else
            failed.emplace_back(std::move(batch[i]), std::move(results[i]));
    }
    committer->Kick();
    for (auto& [pending, result] : failed)
        pending.done.SetResult(std::move(result));
}

}
