/*
 * Keeps the running state of one update: progress, speed samples, CRC log lines and cancellation.
 * Cancelling stops the downloads at once, but the logs and the directory lock are held until the
 * counters of commits and jobs in flight both reach zero. EndCommit, EndJob and the cancellation
 * itself each try to settle, so whichever comes last does the closing. Progress reaches
 * subscribers through a per-frame hook that calls back into this object.
 */
#include "content/update/update_bundle_data_info.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_log_helper.h"

#include <algorithm>
#include <limits>

namespace Tolva {

// The hook's lambda captures this object, so it must be disconnected before the object goes.
UpdateBundleDataInfo::~UpdateBundleDataInfo()
{
    DetachProgressHook();
}

float UpdateBundleDataInfo::Progress() const
{
    // Without anything to download the ratio is undefined; report no progress rather than NaN.
    if (NeedUpdateSize <= 0)
        return 0;
    return float(FinishUpdateSize) / float(NeedUpdateSize) * 100;
}

int32_t UpdateBundleDataInfo::DownLoadSpeed() const
{
    if (downLoadSpeedQueue.empty())
        return 0;
    // The division comes before the multiplication and drops the remainder: samples 100 and 201
    // average 150, and with 8 parallel downloads the result is 1200.
    int64_t sum = 0;
    for (int32_t sample : downLoadSpeedQueue)
        sum += sample;
    // Summed wide and clamped: ten fast samples times eight downloads overflow 32 bits.
    int64_t speed = sum / int64_t(downLoadSpeedQueue.size()) * int64_t(AssetComponentConfig::MaxDownLoadCount);
    return int32_t(std::clamp<int64_t>(speed, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::optional<std::array<int32_t, 2>> UpdateBundleDataInfo::GetVersion(std::string const& bundlePackageName) const
{
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        AssetLogHelper::LogWarning("仅Build模式可用获取版本索引");
        return std::nullopt;
    }
    if (auto const* versions = PackageToVersion.Find(bundlePackageName))
        return *versions;
    AssetLogHelper::LogError("获取索引号没有找到分包: " + bundlePackageName);
    return std::nullopt;
}

void UpdateBundleDataInfo::CancelUpdate()
{
    if (Cancel)
        return;
    // Set before any callback runs, so a subscriber that cancels again returns at the check above.
    Cancel = true;
    _stopFlag->store(true);
    // Must come before DestroySelf, which clears the subscribers.
    ErrorCancelCallback.Invoke();
    DestroySelf();
    // Completed last, so that whoever waits on it finds the hook and the callbacks already gone.
    _cancelSignal.TrySetResult();
}

void UpdateBundleDataInfo::AddSpeedQueue(int32_t speed)
{
    // A loop, so that lowering speedAvgCount trims the surplus samples at the next call. With a
    // count of 0 the queue is emptied and still receives the new sample.
    while (int64_t(downLoadSpeedQueue.size()) >= int64_t(speedAvgCount) && !downLoadSpeedQueue.empty())
        downLoadSpeedQueue.pop_front();
    downLoadSpeedQueue.push_back(speed);
    DownLoadSpeedCallback.Invoke(DownLoadSpeed());
}

void UpdateBundleDataInfo::UpdateProgress(float deltaTime)
{
    float value;
    if (FinishUpdate)
        value = 100;
    else
        value = SmoothProgress + std::min(deltaTime / 0.1f, 1.0f) * (Progress() - SmoothProgress);
    // Each frame closes a share of the gap that grows with its duration: from 20 towards 60, a
    // frame of 0.025 s covers a quarter and gives 30, and one of 0.1 s or more reaches 60.
    SmoothProgress = value;
    ProgressCallback.Invoke(value);
}

// Returns true also where nothing is recorded; false is kept for a line that failed to write.
bool UpdateBundleDataInfo::AddCRCFileInfo(std::string const& bundlePackageName, std::string const& fileName, uint32_t crc)
{
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        AssetLogHelper::LogError("AssetLoadMode != Build 不涉及更新");
        return true;
    }
    if (!PackageCRCDictionary.Find(bundlePackageName)) {
        AssetLogHelper::LogError("获取索引号没有找到分包: " + bundlePackageName);
        return true;
    }
    if (Cancel)
        return true;
    return WriteCRCLine(bundlePackageName, fileName, crc);
}

bool UpdateBundleDataInfo::EndCommit(std::string const& bundlePackageName, std::string const& fileName, std::optional<uint32_t> placedCrc)
{
    bool written = true;
    // Without a CRC the file did not go in place, and the call just lowers the count. Unlike
    // AddCRCFileInfo, this path does not check Cancel.
    if (placedCrc && AssetComponentConfig::AssetLoadMode == AssetLoadMode::Build) {
        if (PackageCRCDictionary.Find(bundlePackageName))
            written = WriteCRCLine(bundlePackageName, fileName, *placedCrc);
        else
            AssetLogHelper::LogError("获取索引号没有找到分包: " + bundlePackageName);
    }
    // The cancellation left the logs open for this file; the last one in flight closes them.
    --_commitsInFlight;
    // Must follow the line written above, because settling closes the logs.
    SettleWhenIdle();
    return written;
}

void UpdateBundleDataInfo::EndJob()
{
    --_jobsInFlight;
    SettleWhenIdle();
}

void UpdateBundleDataInfo::SettleWhenIdle()
{
    if (!Cancel || _commitsInFlight > 0 || _jobsInFlight > 0 || _settledSignal.IsCompleted())
        return;
    // The logs are synced and closed while the lock is still held, and the signal comes last, so a
    // waiter that starts another update finds the directory released.
    CloseCRCFiles();
    ReleaseDataDirectoryLock();
    _settledSignal.TrySetResult();
}

bool UpdateBundleDataInfo::WriteCRCLine(std::string const& bundlePackageName, std::string const& fileName, uint32_t crc)
{
    PackageCRCDictionary[bundlePackageName].try_emplace(fileName, crc);
    // The writers are closed already when the check found only empty files to download.
    auto* writer = PackageCRCFile.Find(bundlePackageName);
    if (!writer || !writer->IsOpen())
        return true;
    auto written = writer->Append(FormatCrcLogLine(fileName, crc, UpdateTime));
    if (!written) {
        AssetLogHelper::LogError(written.GetError().message);
        return false;
    }
    return true;
}

void UpdateBundleDataInfo::AttachProgressHook()
{
    // A second subscription would smooth the progress twice per frame.
    if (_progressHook.IsConnected())
        return;
    _progressHook = AssetComponent::DownLoadAction().Subscribe([this](float deltaTime) { UpdateProgress(deltaTime); });
}

void UpdateBundleDataInfo::DetachProgressHook()
{
    _progressHook.Disconnect();
}

bool UpdateBundleDataInfo::CloseCRCFiles()
{
    // What the CRC logs record must survive a power loss before the manifests and version logs that
    // follow them do.
    bool synced = true;
    // A failed sync does not end the loop: the other packages' logs are still synced.
    for (auto& [package, writer] : PackageCRCFile) {
        if (auto done = writer.Sync(); !done) {
            AssetLogHelper::LogError(done.GetError().message);
            synced = false;
        }
    }
    // Writers are dropped even after a failed sync. From then on WriteCRCLine finds none and
    // updates just the dictionary.
    PackageCRCFile.Clear();
    return synced;
}

Velmor::Result<void> UpdateBundleDataInfo::HoldDataDirectoryLock()
{
    // Repeated calls succeed without acquiring again. When acquiring fails, _lock stays empty and
    // a later call can retry.
    if (_lock)
        return {};
    auto lock = TRY(DataDirectoryLock::Acquire(std::string(AssetComponentConfig::HotfixPath.Get())));
    _lock = std::move(lock);
    return {};
}

void UpdateBundleDataInfo::ReleaseDataDirectoryLock()
{
    _lock.reset();
}

void UpdateBundleDataInfo::DestroySelf()
{
    // Files being put in place still need their CRC lines and the lock; the last of them (or of the
    // jobs) settles then.
    SettleWhenIdle();
    DetachProgressHook();
    ProgressCallback.Clear();
    DownLoadFinishCallback.Clear();
    DownLoadSpeedCallback.Clear();
    ErrorCancelCallback.Clear();
}

}
