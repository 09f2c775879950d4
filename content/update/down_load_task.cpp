#include "content/update/down_load_task.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_log_helper.h"
#include "content/format/bundle_file_name.h"
#include "content/update/download_bundle_helper.h"
#include "content/update/file_committer.h"
#include "content/update/server_urls.h"
#include "content/update/update_bundle_data_info.h"
#include "content/format/verify_helper.h"
#include "platform/engine/lifecycle/time.h"

#include <algorithm>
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
        if (!queue.empty())
            queue.front()->OpenAhead();
        Tasks::Adopt(job->DownLoad());
        return true;
    }
    return false;
}

void DownLoadTask::OpenAhead()
{
    if (Opening || !CheckBundleFileName(FileName))
        return;
    Opening.emplace(DownloadBundleHelper::OpenPartial(std::filesystem::path(DownLoadPackagePath) / LocalBundleFilePath(FileName), { FileSize, FileCRC, FileSha256 }, MayResume));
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
    self->UpdateBundleDataInfo->BeginJob();
    try {
        co_await Body(self);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        AssetLogHelper::LogError("download of " + self->FileName + " failed: " + Tasks::DescribeError(error));
        self->UpdateBundleDataInfo->CancelUpdate();
    }
    self->UpdateBundleDataInfo->EndJob();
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
    auto urls = ServerFileUrls(package, BundleFileUrlPath(self->FileName));
    auto path = std::filesystem::path(self->DownLoadPackagePath) / LocalBundleFilePath(self->FileName);

    double started = RealTimeSinceStart();
    self->OpenAhead();
    auto file = co_await DownloadBundleHelper::DownloadFileByUrls(std::move(urls), { self->FileSize, self->FileCRC, self->FileSha256 }, path, record.StopFlag(), std::exchange(self->Opening, std::nullopt), record.CancelSignal());
    if (!file) {
        // The helper has logged why.
        record.CancelUpdate();
        co_return;
    }
    if (record.Cancel)
        co_return;

    record.AddSpeedQueue(SpeedSample(size_t(file->Received), RealTimeSinceStart() - started));
    // The next download need not wait for this file's sync: syncs of files that finish together
    // are shared.
    StartNext(*self->PackageDownLoadTask);
    record.BeginCommit();
    auto commit = self->Committer->Commit(file->Partial);
    self->Committer->SetFilesToCome(record.FilesToReceive());
    if (record.AllReceived())
        self->Committer->Flush();
    auto committed = co_await std::move(commit);
    if (!committed) {
        record.EndCommit(package, self->FileName, std::nullopt);
        // A file kept out of place by the cancellation stays as a partial file for the next run.
        if (file->Partial->Stopped()) {
            file->Partial->Close();
        } else {
            AssetLogHelper::LogError(committed.GetError().message);
            file->Partial->Discard();
        }
        record.CancelUpdate();
        co_return;
    }
    // In place now: its CRC line is written even when the update was cancelled meanwhile.
    bool recorded = record.EndCommit(package, self->FileName, file->Crc);
    if (record.Cancel)
        co_return;
    if (!recorded) {
        record.CancelUpdate();
        co_return;
    }
    record.FinishUpdateSize += std::max<int64_t>(self->FileSize, 0);
    record.FinishDownLoadBundleCount += 1;

    if (record.FinishDownLoadBundleCount >= record.NeedDownLoadBundleCount) {
        record.FinishUpdate = true;
        self->DownLoadingKey.TrySetResult();
    }
}

}
