#include "content/update/download_bundle_helper.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_log_helper.h"
#include "content/format/atomic_file.h"
#include "content/format/verify_helper.h"
#include "platform/tasks/thread_pool.h"

namespace Tolva {

void DownloadBundleHelper::LogRetry(std::string const& error, std::string const& url)
{
    AssetLogHelper::Log("下载Bundle失败 重试\n" + error + "\nURL：" + url);
}

Tasks::Task<std::optional<std::vector<uint8_t>>> DownloadBundleHelper::DownloadData(std::string const& url, std::optional<uint64_t> maxBytes)
{
    auto options = RequestOptions;
    if (maxBytes)
        options.maxBytes = maxBytes;
    auto request = Web::WebRequest::Get(url, options);
    co_await request->Completion();
    std::optional<std::vector<uint8_t>> bytes;
    if (request->GetResponse().success)
        bytes = request->TakeBody();
    else
        LogRetry(request->GetResponse().error, url);
    request->Release();
    co_return bytes;
}

Tasks::Task<std::optional<std::vector<uint8_t>>> DownloadBundleHelper::DownloadDataByUrl(std::string url)
{
    for (int32_t attempt = 0; attempt < AssetComponentConfig::ReDownLoadCount; ++attempt) {
        auto bytes = co_await DownloadData(url, std::nullopt);
        if (bytes)
            co_return bytes;
    }
    AssetLogHelper::LogError("下载资源失败: " + url);
    co_return std::nullopt;
}

static uint32_t Crc(std::vector<uint8_t> const& bytes)
{
    return VerifyHelper::GetCRC32(bytes);
}

Tasks::Task<std::optional<DownloadBundleHelper::VerifiedFile>> DownloadBundleHelper::DownloadDataByUrl(std::string url, ExpectedFile expected)
{
    // A body longer than announced fails as soon as it grows past the size.
    std::optional<uint64_t> maxBytes;
    if (expected.Size >= 0)
        maxBytes = uint64_t(expected.Size);
    for (int32_t attempt = 0; attempt < AssetComponentConfig::ReDownLoadCount; ++attempt) {
        auto bytes = co_await DownloadData(url, maxBytes);
        if (!bytes)
            continue;
        if (int64_t(bytes->size()) != expected.Size) {
            LogRetry("received " + std::to_string(bytes->size()) + " bytes, the version log announces " + std::to_string(expected.Size), url);
            continue;
        }
        VerifiedFile file;
        if (bytes->size() > kSynchronousWriteLimit) {
            auto work = [received = std::move(*bytes)]() mutable {
                uint32_t crc = Crc(received);
                return VerifiedFile { std::move(received), crc };
            };
            file = co_await Tasks::RunInBackground(std::move(work));
        } else {
            file.Crc = Crc(*bytes);
            file.Bytes = std::move(*bytes);
        }
        if (file.Crc != expected.Crc) {
            LogRetry("received data with CRC " + std::to_string(file.Crc) + ", the version log announces " + std::to_string(expected.Crc), url);
            continue;
        }
        co_return file;
    }
    AssetLogHelper::LogError("下载资源失败: " + url);
    co_return std::nullopt;
}

}
