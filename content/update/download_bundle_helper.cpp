#include "content/update/download_bundle_helper.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_log_helper.h"
#include "platform/core/process_state.h"
#include "platform/tasks/delay.h"
#include "platform/tasks/thread_pool.h"
#include "platform/tasks/worker_threads.h"

#include <algorithm>

namespace Tolva {

namespace {

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Tolva::DownloadBundleHelper", Velmor::ProcessState::Stage::Facades, [] { DownloadBundleHelper::ResetSettings(); });

// Failures another mirror may not share: no usable answer, or the server's own fault.
bool MovesToNextMirror(Web::Response const& response)
{
    // A 4xx answer is not in this list, so the retry after it goes to the same mirror.
    return response.transportFailure || response.status >= 500;
}

// The result as it is, its error logged first.
template<typename T>
Velmor::Result<T> Logged(Velmor::Result<T> result)
{
    if (!result)
        AssetLogHelper::LogError(result.GetError().message);
    return result;
}

// Partial files are opened on one thread of their own. Creates and renames in one directory queue
// on its lock, and creates from the pool's threads at once only waited on one another and on the
// renames: with one thread a durable update of small files went about 7% faster. A resumed
// partial's read waits here too; that is rare, and short beside its download.
Tasks::WorkerThreads& OpeningThread()
{
    static Tasks::WorkerThreads thread(1);
    return thread;
}

int32_t AttemptsFor(size_t mirrors)
{
    // With ReDownLoadCount 3 and two mirrors this gives 6 attempts, shared by the mirrors and not
    // reserved for each. A count of zero or less gives none, so the callers fail without sending a
    // request.
    return AssetComponentConfig::ReDownLoadCount <= 0 ? 0 : AssetComponentConfig::ReDownLoadCount * int32_t(std::max<size_t>(mirrors, 1));
}

}

void DownloadBundleHelper::ResetSettings()
{
    // Clears the fields not named below as well. The same values stand in the header's
    // initializers, so a new default has to be changed in both places.
    RequestOptions = {};
    RequestOptions.lowSpeedBytes = 4096;
    RequestOptions.lowSpeedWindow = std::chrono::seconds(30);
    RequestOptions.deadline = std::chrono::minutes(30);
    RetryDelayFirst = std::chrono::milliseconds(200);
    RetryDelayMax = std::chrono::milliseconds(2000);
}

void DownloadBundleHelper::LogRetry(std::string const& error, std::string const& url)
{
    AssetLogHelper::Log("下载Bundle失败 重试\n" + error + "\nURL：" + Web::RedactUrl(url));
}

std::chrono::milliseconds DownloadBundleHelper::RetryDelay(int retry, double unit)
{
    auto delay = RetryDelayFirst;
    // With the default settings the retries get 200, 400, 800 and 1600 ms; the fifth doubles to
    // 3200 and is cut to 2000 below. The check against the maximum also stops the doubling early
    // for a large retry number.
    for (int i = 1; i < retry && delay < RetryDelayMax; ++i)
        delay *= 2;
    delay = std::min(delay, RetryDelayMax);
    unit = std::clamp(unit, 0.0, 1.0);
    // For the third retry, 800 ms, a unit of 0 gives 400 ms and a unit of 0.5 gives 600 ms.
    return std::chrono::milliseconds(int64_t(double(delay.count()) * (0.5 + 0.5 * unit)));
}

Tasks::Task<> DownloadBundleHelper::WaitBeforeRetry(int retry)
{
    // Seeded once, at the first wait; the unlocked generator relies on the main thread being the
    // one that calls this.
    static std::minstd_rand random(std::random_device {}());
    double unit = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    co_await Tasks::Delay(int(RetryDelay(retry, unit).count()));
}

Tasks::Task<std::optional<std::vector<uint8_t>>> DownloadBundleHelper::DownloadDataByUrl(std::string url, std::optional<uint64_t> maxBytes)
{
    return DownloadDataByUrls({ std::move(url) }, maxBytes);
}

Tasks::Task<std::optional<std::vector<uint8_t>>> DownloadBundleHelper::DownloadDataByUrls(std::vector<std::string> urls, std::optional<uint64_t> maxBytes)
{
    size_t mirror = 0;
    int32_t attempts = AttemptsFor(urls.size());
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        // The attempt index doubles as the retry number: the first attempt starts at once, the
        // second waits as retry 1.
        if (attempt > 0)
            co_await WaitBeforeRetry(attempt);
        auto options = RequestOptions;
        if (maxBytes)
            options.maxBytes = maxBytes;
        auto const& url = urls[mirror];
        auto request = Web::WebRequest::Get(url, options);
        co_await request->Completion();
        auto const& response = request->GetResponse();
        if (response.success)
            co_return request->TakeBody();
        LogRetry(response.error, url);
        // The index wraps round, so after the last mirror the first one gets another turn.
        if (MovesToNextMirror(response))
            mirror = (mirror + 1) % urls.size();
    }
    AssetLogHelper::LogError("下载资源失败: " + Web::RedactUrl(urls.empty() ? std::string() : urls[mirror]));
    co_return std::nullopt;
}

Tasks::Task<Velmor::Result<std::shared_ptr<PartialDownload>>> DownloadBundleHelper::OpenPartial(std::filesystem::path path, ExpectedFile expected, bool mayResume)
{
    return Tasks::RunOn(OpeningThread(), [target = std::move(path), wanted = std::move(expected), mayResume] { return PartialDownload::Open(target, wanted, mayResume); });
}

Tasks::Task<Velmor::Result<DownloadBundleHelper::DownloadedFile>> DownloadBundleHelper::DownloadFileByUrls(std::vector<std::string> urls, ExpectedFile expected, std::filesystem::path path,
    std::shared_ptr<std::atomic<bool> const> stop, std::optional<Tasks::Task<Velmor::Result<std::shared_ptr<PartialDownload>>>> opening,
    std::optional<Tasks::TaskCompletionSource<>> cancelled)
{
    // A copy, never a parameter, goes into the open: GCC 12 destroys a coroutine parameter that an
    // init-capture copied twice.
    if (!opening)
        opening.emplace(OpenPartial(std::filesystem::path(path.native()), ExpectedFile { expected.Size, expected.Crc, expected.Sha256 }));
    auto opened = co_await std::move(*opening);
    auto partial = CO_TRY(Logged(std::move(opened)));
    partial->StopWhen(stop);
    uint64_t received = 0;
    size_t mirror = 0;
    int32_t attempts = AttemptsFor(urls.size());
    std::string lastError = "no attempt was made";
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        // A partial file that is already whole (an earlier run stopped before its rename) needs no
        // request.
        bool whole = expected.Crc && partial->Length() == uint64_t(expected.Size) && partial->Crc() == *expected.Crc;
        if (!whole) {
            if (attempt > 0)
                co_await WaitBeforeRetry(attempt);
            if (partial->Stopped())
                break;
            auto options = RequestOptions;
            options.sink = partial;
            if (expected.Crc)
                options.maxBytes = uint64_t(expected.Size) - std::min<uint64_t>(partial->Length(), uint64_t(expected.Size));
            if (partial->Length() > 0) {
                options.rangeFrom = partial->Length();
                options.ifRange = partial->Validator();
                // The body is capped at what is left; a server that ignores the range sends all.
                if (expected.Crc)
                    options.maxBytes = uint64_t(expected.Size);
            }
            auto const& url = urls[mirror];
            auto request = Web::WebRequest::Get(url, options);
            if (cancelled) {
                cancelled->OnCompleted([weak = std::weak_ptr<Web::WebRequest>(request)] {
                    if (auto running = weak.lock(); running && !running->IsDone())
                        running->Release();
                });
            }
            co_await request->Completion();
            auto const& response = request->GetResponse();
            received += partial->TakeReceived();
            if (partial->Stopped()) {
                partial->Close();
                co_return Velmor::Error { path.string() + ": the update was cancelled" };
            }
            if (!response.success) {
                lastError = response.error;
                if (partial->DiskFailed())
                    break;
                LogRetry(response.error, url);
                if (MovesToNextMirror(response))
                    mirror = (mirror + 1) % urls.size();
                continue;
            }
            // A local location answers with the body in memory instead of the sink.
            if (auto body = request->TakeBody(); !body.empty()) {
                if (auto begun = partial->Begin(200, 0, {}); !begun.empty()) {
                    lastError = begun;
                    break;
                }
                if (auto written = partial->Write(body); !written.empty()) {
                    lastError = written;
                    break;
                }
                received += partial->TakeReceived();
            }
            lastError.clear();
        }
        if (partial->Stopped())
            break;
        auto verified = partial->Verify();
        if (verified)
            co_return DownloadedFile { partial->Crc(), received, partial };
        lastError = verified.GetError().message;
        if (partial->DiskFailed())
            break;
        LogRetry(lastError, urls[mirror]);
    }
    if (partial->Stopped()) {
        partial->Close();
        co_return Velmor::Error { path.string() + ": the update was cancelled" };
    }
    // A failure here rather than on the network: the disk, or the rename.
    bool localFailure = partial->DiskFailed() || !partial->IsOpen();
    // A partial file that matched so far is kept for the next run; one that went wrong is not (a
    // CRC mismatch has emptied it already).
    if (localFailure || partial->Length() == 0 || !expected.Crc)
        partial->Discard();
    else
        partial->Close();
    // A network failure has had its retry messages; a failure of the disk is news.
    Velmor::Error error { path.string() + ": " + lastError };
    if (localFailure)
        AssetLogHelper::LogError(error.message);
    else
        AssetLogHelper::LogError("下载资源失败: " + Web::RedactUrl(urls.empty() ? std::string() : urls[mirror]));
    co_return error;
}

}
