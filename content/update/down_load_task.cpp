#include "content/update/down_load_task.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_log_helper.h"
#include "content/format/atomic_file.h"
#include "content/format/bundle_file_name.h"
#include "content/update/download_bundle_helper.h"
#include "content/update/update_bundle_data_info.h"
#include "content/format/verify_helper.h"
#include "platform/engine/time.h"

#include <filesystem>
#include <limits>

namespace Tolva {

static double RealTimeSinceStart()
{
    return Engine::Time::realtimeSinceStartupAsDouble();
}

// Bytes per second of one download, in single precision as the speed report expects; a download
// that took no measurable time saturates instead of dividing by zero.
static int32_t SpeedSample(size_t bytes, double seconds)
{
    float elapsed = float(seconds);
    if (!(elapsed > 0))
        return bytes == 0 ? 0 : std::numeric_limits<int32_t>::max();
    float rate = float(bytes) / elapsed;
    if (rate >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(rate);
}

bool DownLoadTask::StartNext(DownLoadTaskQueues& queues)
{
    for (auto& [package, queue] : queues) {
        if (queue.empty())
            continue;
        auto job = std::move(queue.front());
        queue.pop_front();
        Tasks::Adopt(job->DownLoad());
        return true;
    }
    return false;
}

Tasks::Task<> DownLoadTask::DownLoad()
{
    return Run(shared_from_this());
}

Tasks::Task<> DownLoadTask::Run(std::shared_ptr<DownLoadTask> self)
{
    // A job is adopted by its starter: an error must end as a cancellation, never as a lost task
    // that leaves the download waiting.
    std::exception_ptr error;
    try {
        co_await Body(self);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        AssetLogHelper::LogError("download of " + self->FileName + " failed: " + Tasks::DescribeError(error));
        self->UpdateBundleDataInfo->CancelUpdate();
    }
}

Tasks::Task<> DownLoadTask::Body(std::shared_ptr<DownLoadTask> self)
{
    auto& record = *self->UpdateBundleDataInfo;
    auto const& package = self->PackegName;

    if (auto valid = CheckBundleFileName(self->FileName); !valid) {
        AssetLogHelper::LogError(valid.GetError().message);
        record.CancelUpdate();
        co_return;
    }
    std::string url = AssetComponentConfig::BundleServerUrl + package + "/" + BundleFileUrlPath(self->FileName);

    double started = RealTimeSinceStart();
    std::vector<uint8_t> bytes;
    uint32_t crc = 0;
    bool received = false;
    if (self->FileCRC) {
        auto file = co_await DownloadBundleHelper::DownloadDataByUrl(url, { self->FileSize, *self->FileCRC });
        if (file) {
            bytes = std::move(file->Bytes);
            crc = file->Crc;
            received = true;
        }
    } else {
        auto body = co_await DownloadBundleHelper::DownloadDataByUrl(url);
        if (body) {
            bytes = std::move(*body);
            crc = VerifyHelper::GetCRC32(bytes);
            received = true;
        }
    }
    if (!received)
        record.CancelUpdate();
    if (record.Cancel)
        co_return;

    record.AddSpeedQueue(SpeedSample(bytes.size(), RealTimeSinceStart() - started));

    auto path = std::filesystem::path(self->DownLoadPackagePath) / LocalBundleFilePath(self->FileName);
    auto written = co_await WriteFileAtomicallyAsync(path, std::move(bytes), Durability::Deferred);
    if (!written.result) {
        AssetLogHelper::LogError(written.result.GetError().message);
        record.CancelUpdate();
        co_return;
    }
    if (!record.AddCRCFileInfo(package, self->FileName, crc)) {
        record.CancelUpdate();
        co_return;
    }
    if (record.Cancel)
        co_return;
    record.FinishUpdateSize += int64_t(written.bytes.size());
    record.FinishDownLoadBundleCount += 1;

    if (StartNext(*self->PackageDownLoadTask))
        co_return;
    if (record.FinishDownLoadBundleCount >= record.NeedDownLoadBundleCount) {
        record.FinishUpdate = true;
        self->DownLoadingKey.TrySetResult();
    }
}

}
