#pragma once

#include "content/update/data_directory_lock.h"
#include "content/format/crc_log.h"
#include "content/format/file_hashes.h"
#include "content/runtime/insertion_ordered_map.h"
#include "content/format/version_log.h"
#include "platform/core/event.h"
#include "platform/tasks/task_completion_source.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace Tolva {

// Result and progress of one update: what the check found to download, per package, and then the
// download's progress, speed, CRC bookkeeping and cancellation. Shared by the check, the download
// jobs and the front-end; main thread only.
class UpdateBundleDataInfo {
public:
    using PackageType = Tolva::PackageType;
    using FileSizes = InsertionOrderedMap<std::string, int64_t>;

    UpdateBundleDataInfo() = default;
    UpdateBundleDataInfo(UpdateBundleDataInfo const&) = delete;
    UpdateBundleDataInfo& operator=(UpdateBundleDataInfo const&) = delete;
    ~UpdateBundleDataInfo();

    bool NeedUpdate = false;
    int64_t NeedUpdateSize = 0;
    bool Cancel = false;
    // Files to download per package, both levels in check order.
    InsertionOrderedMap<std::string, FileSizes> PackageNeedUpdateBundlesInfos;
    // [local version, remote version].
    InsertionOrderedMap<std::string, std::array<int32_t, 2>> PackageToVersion;
    InsertionOrderedMap<std::string, PackageType> PackageToType;
    std::string UpdateTime;
    // The known CRC of each file of a package on the device.
    InsertionOrderedMap<std::string, std::unordered_map<std::string, uint32_t>> PackageCRCDictionary;
    // Open appenders of the packages' CRC logs, from the check until the download ends.
    InsertionOrderedMap<std::string, CrcLogWriter> PackageCRCFile;
    // The server's CRC of every file to download, so that what arrives can be checked before it is
    // written.
    InsertionOrderedMap<std::string, std::unordered_map<std::string, uint32_t>> PackageNeedUpdateBundlesCRC;
    // The server's version log text that the check compared against, per package: the download
    // installs exactly this text, so the device never pairs a newer log with the files of this one.
    InsertionOrderedMap<std::string, std::string> PackageRemoteVersionLog;
    // The signed SHA-256 of each file of a package that has a public key (files and manifests).
    InsertionOrderedMap<std::string, FileHashes> PackageFileSha256;
    int64_t FinishUpdateSize = 0;
    bool FinishUpdate = false;
    int32_t NeedDownLoadBundleCount = 0;
    int32_t FinishDownLoadBundleCount = 0;
    // Smoothed progress in percent, as last reported.
    float SmoothProgress = 0;

    // Events; subscribers run in the order they subscribed.
    Velmor::Event<float> ProgressCallback;
    Velmor::Event<> DownLoadFinishCallback;
    Velmor::Event<int32_t> DownLoadSpeedCallback;
    Velmor::Event<> ErrorCancelCallback;

    int32_t speedAvgCount = 10;
    // The latest speed samples in bytes per second, oldest first.
    std::deque<int32_t> downLoadSpeedQueue;

    // Bytes downloaded over bytes to download, in percent; 0 while nothing is to download.
    float Progress() const;
    // Average of the speed samples times MaxDownLoadCount, in bytes per second; 0 without samples.
    int32_t DownLoadSpeed() const;

    // [local version, remote version] of a checked package; none (with a message) outside the Build
    // mode or for a package the check did not read.
    std::optional<std::array<int32_t, 2>> GetVersion(std::string const& bundlePackageName) const;

    // Cancels once: sets Cancel, raises ErrorCancelCallback, closes the CRC logs (once no file is
    // being put in place), removes the per-frame hook and drops every subscriber. Later calls do
    // nothing.
    void CancelUpdate();

    // Adds the speed of one finished download (bytes per second), keeping the latest
    // speedAvgCount samples, and raises DownLoadSpeedCallback with the new average.
    void AddSpeedQueue(int32_t speed);

    // One frame of progress smoothing (deltaTime in seconds); raises ProgressCallback.
    void UpdateProgress(float deltaTime);

    // Records a downloaded file: its CRC in PackageCRCDictionary and one line in the package's CRC
    // log, flushed at once. Nothing when cancelled. False when the line could not be written.
    bool AddCRCFileInfo(std::string const& bundlePackageName, std::string const& fileName, uint32_t crc);

    // Brackets a file being put in place. Until the last EndCommit a cancellation keeps the CRC
    // logs open and the data directory locked: a file renamed over the old one must get its line,
    // or the device would hold new bytes under the old CRC. EndCommit with the file's CRC (it is in
    // place now) writes that line, also after a cancellation; false when it could not be written.
    void BeginCommit() { ++_commitsInFlight; }
    // Files still wanted that have not been received yet.
    int64_t FilesToReceive() const { return std::max<int64_t>(int64_t(NeedDownLoadBundleCount) - FinishDownLoadBundleCount - _commitsInFlight, 0); }
    // Every file still wanted has been received: what is left is putting them in place.
    bool AllReceived() const { return FilesToReceive() == 0; }
    bool EndCommit(std::string const& bundlePackageName, std::string const& fileName, std::optional<uint32_t> placedCrc);

    // Brackets a download job's whole run. A cancelled record settles (and lets go of the data
    // directory) only once every job has returned: a job still ending may yet close its partial
    // file and write its info, which the next update of the directory must not race.
    void BeginJob() { ++_jobsInFlight; }
    void EndJob();

    // Installs UpdateProgress as the runtime's per-frame download hook, once.
    void AttachProgressHook();
    // Removes the hook when installed.
    void DetachProgressHook();

    // Completes when the record is cancelled; the download waits on it so that a cancellation always
    // ends the wait for the files.
    Tasks::TaskCompletionSource<> const& CancelSignal() const { return _cancelSignal; }
    // Completes once the record is cancelled, no file is still going in place and every job has
    // returned: only then may the download end (a process that exits earlier could leave a file
    // renamed without its line).
    Tasks::TaskCompletionSource<> const& SettledSignal() const { return _settledSignal; }

    // Set (from the main thread) when the record is cancelled; downloads in flight watch it.
    std::shared_ptr<std::atomic<bool> const> StopFlag() const { return _stopFlag; }

    // Syncs, closes and drops every CRC log writer. False when a sync failed (logged).
    bool CloseCRCFiles();

    // Takes the lock of the data directory (HotfixPath) unless this record holds it already.
    Velmor::Result<void> HoldDataDirectoryLock();
    void ReleaseDataDirectoryLock();

private:
    void DestroySelf();
    // Closes the logs, lets go of the lock and completes SettledSignal once a cancelled record has
    // nothing in flight.
    void SettleWhenIdle();
    bool WriteCRCLine(std::string const& bundlePackageName, std::string const& fileName, uint32_t crc);

    Velmor::Connection _progressHook;
    Tasks::TaskCompletionSource<> _cancelSignal;
    Tasks::TaskCompletionSource<> _settledSignal;
    std::shared_ptr<std::atomic<bool>> _stopFlag = std::make_shared<std::atomic<bool>>(false);
    std::optional<DataDirectoryLock> _lock;
    int32_t _commitsInFlight = 0;
    int32_t _jobsInFlight = 0;
};

}
