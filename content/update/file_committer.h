#pragma once

#include "content/update/partial_download.h"
#include "platform/core/result.h"
#include "platform/tasks/task.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/task_completion_source.h"
#include "platform/tasks/worker_threads.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <sys/types.h>
#include <optional>
#include <vector>

namespace Tolva {

// Makes written files and renames durable: one sync of each file system that holds them, where the
// kernel's syncfs reports write-back errors; each file and directory on its own where it does not.
// Blocks; one thread at a time.
class FileSystemSyncs {
public:
    FileSystemSyncs() = default;
    ~FileSystemSyncs();
    FileSystemSyncs(FileSystemSyncs const&) = delete;
    FileSystemSyncs& operator=(FileSystemSyncs const&) = delete;

    // `files`: written files (their bytes); `directories`: where renames were made.
    Velmor::Result<void> Sync(std::vector<std::filesystem::path> const& files, std::vector<std::filesystem::path> const& directories);

private:
    std::map<dev_t, int> _descriptors;
};

// Puts verified downloads in place durably, many at a time, in two stages that overlap:
//   - a sync round makes durable, with one sync of each file system, the bytes of every file
//     handed in since the last round and the renames done before the round began;
//   - a rename round renames the files whose bytes are durable over their final names.
// A file completes after the sync that follows its rename, so its name never points at bytes a
// power loss could take back, and no CRC line is written for a name that could go. While one
// round syncs, the other renames, so neither stage waits for the other; sync rounds that bring
// new files begin at most every kSyncInterval, unless Flush says that none are coming. Main
// thread; the rounds run on threads of the committer's own.
class FileCommitter : public std::enable_shared_from_this<FileCommitter> {
public:
    // False skips the syncs (renames only), for measuring what durability costs; never for a
    // device that may lose power.
    static inline bool Durable = true;
    // True syncs each file and directory on its own instead of the file systems holding them; the
    // default where syncfs would not report write-back errors (see SyncfsReportsErrors).
    static bool SyncEachFile;

    static constexpr std::chrono::milliseconds kSyncInterval { 40 };
    static constexpr std::chrono::milliseconds kSyncIntervalAtTheEnd { 5 };
    static constexpr int64_t kRoundsLeftAtTheEnd = 4;
    // Descriptors at most with the write-back thread at a time.
    static constexpr int kWriteBackDescriptors = 16;

    // Completes (on the main thread) once the file is in place and durable, or failed.
    Tasks::Task<Velmor::Result<void>> Commit(std::shared_ptr<PartialDownload> partial);
    // No further file is coming for now: the next sync round starts without its pause.
    void Flush();
    // How many files are still to come, as far as the caller knows. Once they are fewer than a
    // quarter of what a whole pause brings, rounds pause only kSyncIntervalAtTheEnd, so that a few
    // files, not a whole round of them, are left to rename when the last one comes in. (Rounds with
    // no pause at all would commit the journal so often that the downloads crawl.)
    void SetFilesToCome(int64_t count);

private:
    struct Pending {
        std::shared_ptr<PartialDownload> partial;
        Tasks::TaskCompletionSource<Velmor::Result<void>> done;
    };
    static Tasks::Task<> SyncRound(std::shared_ptr<FileCommitter> self);
    static Tasks::Task<> RenameRound(std::shared_ptr<FileCommitter> self);
    void Kick();
    bool NearTheEnd() const { return _filesToCome < _roundFiles / kRoundsLeftAtTheEnd; }

    std::vector<Pending> _written; // handed in, bytes not yet known durable
    std::vector<Pending> _durable; // bytes durable, waiting for their rename
    std::vector<Pending> _renamed; // renamed, waiting for a sync that began after the rename
    bool _syncing = false;
    bool _renaming = false;
    bool _flushing = false;
    int64_t _filesToCome = INT64_MAX;
    int64_t _roundFiles = 0; // new files of the last round that paused the whole interval
    Tasks::Clock::time_point _lastSync {};
    std::optional<Tasks::TaskCompletionSource<>> _wake;
    FileSystemSyncs _syncs;
    // Descriptors handed to the write-back thread and not yet closed by it.
    std::atomic<int> _writingBack { 0 };
    // Starts the write-back of each file as it is handed in, so that a sync round finds most bytes
    // on their way to the disk; off the main thread, where submitting them can wait on the device.
    Tasks::WorkerThreads _writeBack { 1 };
    // One thread a stage: syncs wait on the disk for long, and must not hold up the pool's reads.
    // Last, so that the threads end before what their work uses.
    Tasks::WorkerThreads _threads { 2 };
};


// Whether a kernel of this release (uname's, e.g. "5.10.43-android12") reports write-back errors
// through syncfs: Linux does since 5.8, and before that syncfs succeeds whatever became of the data.
bool SyncfsReportsErrors(std::string_view release);

}
