#pragma once

#include "content/runtime/insertion_ordered_map.h"
#include "content/update/partial_download.h"
#include "platform/core/result.h"
#include "platform/crypto/sha256.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace Tolva {

class UpdateBundleDataInfo;
class DownLoadTask;
class FileCommitter;

using DownLoadTaskQueues = InsertionOrderedMap<std::string, std::deque<std::shared_ptr<DownLoadTask>>>;

// One file of an update to download into its package directory. Each finished job starts the next
// queued one, so the number of jobs in flight stays at what DownLoadUpdate started. Main thread.
class DownLoadTask : public std::enable_shared_from_this<DownLoadTask> {
public:
    std::shared_ptr<Tolva::UpdateBundleDataInfo> UpdateBundleDataInfo;
    // Shared by the jobs of one download; completed when the last file is in place.
    Tasks::TaskCompletionSource<> DownLoadingKey;
    // The jobs not yet started, per package, in package order (shared by the jobs).
    std::shared_ptr<DownLoadTaskQueues> PackageDownLoadTask;
    std::string PackegName;
    // HotfixPath/package.
    std::string DownLoadPackagePath;
    // As in the version log; "\" separates directories.
    std::string FileName;
    // As announced by the version log.
    int64_t FileSize = 0;
    // Puts the downloaded files in place (shared by the jobs).
    std::shared_ptr<FileCommitter> Committer;
    // The server's CRC from the version log; what arrives must match it and FileSize. None only
    // for a record built without a check, whose files are then written as received.
    std::optional<uint32_t> FileCRC;
    // The signed SHA-256, for a signed package.
    std::optional<Crypto::Sha256Digest> FileSha256;
    // False when the listing of the package directory at the start found no info file of this
    // file: there is nothing to resume, and its open need not look.
    bool MayResume = true;
    // Its partial file, opened ahead while the job before it runs: creating a file can wait on the
    // file system for a while, and the download should not.
    std::optional<Tasks::Task<Velmor::Result<std::shared_ptr<PartialDownload>>>> Opening;

    // Downloads and checks the file, starts the next queued job, then puts the file in place and
    // records its CRC; the last file in place completes DownLoadingKey. A failure cancels the
    // record. Never fails itself.
    Tasks::Task<> DownLoad();

    // Starts the first job of the first non-empty queue, without waiting for it; false when every
    // queue is empty.
    static bool StartNext(DownLoadTaskQueues& queues);

private:
    // Starts opening the partial file of a job still queued, or of this one when it starts unopened.
    void OpenAhead();
    static Tasks::Task<> Run(std::shared_ptr<DownLoadTask> self);
    static Tasks::Task<> Body(std::shared_ptr<DownLoadTask> self);
};

}
