#pragma once

#include "content/update/partial_download.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"
#include "platform/web/web_request.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Tolva {

// Fetches files of the content server with up to AssetComponentConfig::ReDownLoadCount attempts per
// mirror, waiting a little longer before each retry. Main thread; results complete on the main
// thread.
class DownloadBundleHelper {
public:
    using ExpectedFile = Tolva::ExpectedFile;

    // A bundle file received whole and verified, still in its partial file: FileCommitter puts it
    // in place.
    struct DownloadedFile {
        uint32_t Crc = 0;
        // Bytes that came over the network for it (less than its size when a partial file was
        // continued).
        uint64_t Received = 0;
        std::shared_ptr<PartialDownload> Partial;
    };

    // Limits of every request. A transfer that receives nothing for the stall timeout, less than
    // the low-speed minimum over its window, or runs past the deadline fails and counts as a
    // failed attempt, so a hung or trickling server cannot hold a download forever.
    static inline Web::RequestOptions RequestOptions = [] {
        Web::RequestOptions options;
        options.lowSpeedBytes = 4096;
        options.lowSpeedWindow = std::chrono::seconds(30);
        options.deadline = std::chrono::minutes(30);
        return options;
    }();

    // The wait before the first retry, doubling up to RetryDelayMax; each wait is drawn between
    // half of it and all of it, so that many devices do not retry in step.
    static inline std::chrono::milliseconds RetryDelayFirst { 200 };
    static inline std::chrono::milliseconds RetryDelayMax { 2000 };

    // The body of `url`, or none once every attempt has failed. Each failed attempt logs a retry
    // message; the last one the error "下载资源失败: " + url. A body over `maxBytes` fails at once.
    static Tasks::Task<std::optional<std::vector<uint8_t>>> DownloadDataByUrl(std::string url, std::optional<uint64_t> maxBytes = std::nullopt);

    // As above over the same path on several mirrors: an attempt that fails on the connection, a
    // timeout or a 5xx moves on to the next mirror; ReDownLoadCount attempts per mirror in all.
    static Tasks::Task<std::optional<std::vector<uint8_t>>> DownloadDataByUrls(std::vector<std::string> urls, std::optional<uint64_t> maxBytes);

    // Streams a bundle file into its partial file beside `path` (continuing one left by an earlier
    // attempt or run with a range request) until size and CRC match what the version log
    // announces; the body is cut as soon as it passes the announced size. Attempts and
    // mirrors as above; a failure of the disk (full, a file-size limit) ends at once, and so does
    // `stop` once set (the partial file is then kept). Completing `cancelled` aborts the request in
    // flight at once, so a stalled connection does not hold a cancelled download. The error names
    // the file.
    static Tasks::Task<Velmor::Result<DownloadedFile>> DownloadFileByUrls(std::vector<std::string> urls, ExpectedFile expected, std::filesystem::path path,
        std::shared_ptr<std::atomic<bool> const> stop = nullptr, std::optional<Tasks::Task<Velmor::Result<std::shared_ptr<PartialDownload>>>> opening = std::nullopt,
        std::optional<Tasks::TaskCompletionSource<>> cancelled = std::nullopt);

    // Opens the partial file of `path` in the background, as DownloadFileByUrls does first; started
    // ahead, its result is handed to DownloadFileByUrls. `mayResume` as for PartialDownload::Open.
    static Tasks::Task<Velmor::Result<std::shared_ptr<PartialDownload>>> OpenPartial(std::filesystem::path path, ExpectedFile expected, bool mayResume = true);

    // The wait before retry number `retry` (1 for the first), with `unit` in [0, 1) choosing within
    // the jitter range.
    static std::chrono::milliseconds RetryDelay(int retry, double unit);

    // The default limits back (tests).
    static void ResetSettings();

private:
    static Tasks::Task<> WaitBeforeRetry(int retry);
    static void LogRetry(std::string const& error, std::string const& url);
};

}
