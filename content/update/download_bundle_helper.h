#pragma once

#include "platform/tasks/task.h"
#include "platform/web/web_request.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tolva {

// Fetches files of the content server with up to AssetComponentConfig::ReDownLoadCount attempts.
// Main thread; results complete on the main thread.
class DownloadBundleHelper {
public:
    // What a version log announces for a file.
    struct ExpectedFile {
        int64_t Size = 0;
        uint32_t Crc = 0;
    };
    // A received file that matched what was announced, with its CRC.
    struct VerifiedFile {
        std::vector<uint8_t> Bytes;
        uint32_t Crc = 0;
    };

    // Timeouts of every request. A transfer that receives nothing for the stall timeout fails and
    // counts as a failed attempt, so a hung server cannot hold a download forever.
    static inline Web::RequestOptions RequestOptions {};

    // The body of `url`, or none once every attempt has failed. Each failed attempt logs a retry
    // message; the last one the error "下载资源失败: " + url.
    static Tasks::Task<std::optional<std::vector<uint8_t>>> DownloadDataByUrl(std::string url);

    // As above; a body whose length or CRC differs from `expected` is a failed attempt, so what is
    // returned is what the version log announced.
    static Tasks::Task<std::optional<VerifiedFile>> DownloadDataByUrl(std::string url, ExpectedFile expected);

    // The default timeouts back (tests).
    static void ResetSettings() { RequestOptions = {}; }

private:
    // One attempt: the body, or none after logging why.
    static Tasks::Task<std::optional<std::vector<uint8_t>>> DownloadData(std::string const& url, std::optional<uint64_t> maxBytes);
    static void LogRetry(std::string const& error, std::string const& url);
};

}
