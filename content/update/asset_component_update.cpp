// The update operations of AssetComponent: the update check by either comparison rule, and the
// download of what it found.

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_log_helper.h"
#include "content/format/atomic_file.h"
#include "content/format/bundle_file_name.h"
#include "content/format/crc_log.h"
#include "content/update/down_load_task.h"
#include "content/update/download_bundle_helper.h"
#include "content/format/log_text.h"
#include "content/update/update_bundle_data_info.h"
#include "content/format/verify_helper.h"
#include "content/format/version_log.h"
#include "platform/tasks/thread_pool.h"
#include "platform/web/web_request.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

namespace Tolva {

namespace {

std::string CurrentLocalTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string Utf8Text(std::vector<uint8_t> const& bytes)
{
    return { reinterpret_cast<char const*>(bytes.data()), bytes.size() };
}

// Reads a plain path, a "file://" URL or a shipped-content location as text; none when it
// cannot be read.
Tasks::Task<std::optional<std::string>> ReadLocationText(std::string location)
{
    auto request = Web::WebRequest::Get(std::move(location));
    co_await request->Completion();
    std::optional<std::string> text;
    if (request->GetResponse().success)
        text = Utf8Text(request->TakeBody());
    request->Release();
    co_return text;
}

Tasks::Task<std::string> ReadWholeFile(std::filesystem::path path)
{
    return Tasks::RunInBackground([path = std::move(path)] {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + path.string());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    });
}

[[noreturn]] void FailCheck(std::string const& package, std::string_view log, std::string const& why)
{
    throw std::runtime_error(std::string(log) + " of package " + package + ": " + why);
}

// The header step shared by both rules; returns the split server log.
std::vector<std::string_view> ReadHeaders(UpdateBundleDataInfo& record, std::string const& package, std::string_view remote, std::string_view local)
{
    auto remoteLines = SplitLines(remote);
    auto localLines = SplitLines(local);
    auto remoteVersion = ReadHeaderVersion(remoteLines[0], true);
    if (!remoteVersion)
        FailCheck(package, "the server's version log", remoteVersion.GetError().message);
    auto localVersion = ReadHeaderVersion(localLines[0], false);
    if (!localVersion)
        FailCheck(package, "the device's version log", localVersion.GetError().message);

    record.PackageToVersion[package] = { localVersion.Value(), remoteVersion.Value() };
    record.PackageToType[package] = ReadPackageType(SplitFields(remoteLines[0])[2]);
    if (remoteVersion.Value() < localVersion.Value()) {
        AssetLogHelper::LogError("本地版本号优先与远程版本号 " + std::to_string(localVersion.Value()) + ">" + std::to_string(remoteVersion.Value())
            + "\nlocalBundleTime: " + std::string(ReadHeaderBuildTime(localLines[0])) + "\nremoteBundleTime: "
            + std::string(ReadHeaderBuildTime(remoteLines[0])) + "\nNote: 发送了版本回退或者忘了累进版本号");
    }
    return remoteLines;
}

void RecordNeed(UpdateBundleDataInfo& record, std::string const& package, UpdateBundleDataInfo::FileSizes need, std::unordered_map<std::string, uint32_t> needCrc)
{
    for (auto const& [name, size] : need) {
        record.NeedUpdateSize += size;
        record.NeedDownLoadBundleCount += 1;
    }
    record.PackageNeedUpdateBundlesInfos[package] = std::move(need);
    record.PackageNeedUpdateBundlesCRC[package] = std::move(needCrc);
}

bool FileExists(std::filesystem::path const& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}

Velmor::Result<void> AssetComponent::CreateUpdateLogFile(std::string const& filePath, std::optional<std::string_view> fileData)
{
    std::string text(fileData.value_or(std::string_view {}));
    text += '\n';
    return WriteFileAtomically(filePath, { reinterpret_cast<uint8_t const*>(text.data()), text.size() });
}

Tasks::Task<std::optional<std::string>> AssetComponent::GetRemoteBundlePackageVersionLog(std::string bundlePackageName)
{
    auto bytes = co_await DownloadBundleHelper::DownloadDataByUrl(AssetComponentConfig::BundleServerUrl + bundlePackageName + "/" + std::string(kVersionLogFileName));
    if (!bytes) {
        AssetLogHelper::LogError(bundlePackageName + "获取更新索引列表失败");
        co_return std::nullopt;
    }
    co_return Utf8Text(*bytes);
}

Tasks::Task<std::shared_ptr<UpdateBundleDataInfo>> AssetComponent::CheckAllBundlePackageUpdate(InsertionOrderedMap<std::string, bool> bundlePackageNames)
{
    auto record = std::make_shared<UpdateBundleDataInfo>();
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        record->NeedUpdate = false;
        if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Local)
            AssetComponentConfig::HotfixPath = std::string(AssetComponentConfig::LocalBundlePath.Get());
        else
            AssetLogHelper::LogError("AssetLoadMode = AssetLoadMode.Develop 只能在编辑器下运行");
        co_return record;
    }
    record->UpdateTime = CurrentLocalTimeText();

    for (auto const& [package, checkCRC] : bundlePackageNames) {
        auto remote = co_await GetRemoteBundlePackageVersionLog(package);
        if (!remote) {
            AssetLogHelper::LogError("未找到远程分包: " + package);
            continue;
        }
        auto packageDirectory = std::filesystem::path(AssetComponentConfig::HotfixPath.Get()) / package;
        std::error_code error;
        std::filesystem::create_directories(packageDirectory, error);
        if (error)
            throw std::runtime_error("cannot create " + packageDirectory.string() + ": " + error.message());

        auto crcLog = packageDirectory / kCrcLogFileName;
        auto& known = record->PackageCRCDictionary[package];
        if (FileExists(crcLog)) {
            ReadCrcLog(co_await ReadWholeFile(crcLog), known);
        } else if (auto created = CreateUpdateLogFile(crcLog.string(), std::nullopt); !created) {
            throw std::runtime_error(created.GetError().message);
        }
        auto writer = CrcLogWriter::Open(crcLog);
        if (!writer)
            throw std::runtime_error(writer.GetError().message);
        record->PackageCRCFile.TryAdd(package, std::move(writer).Value());

        auto local = co_await ReadLocationText(BundleFileExistPath(package, std::string(kVersionLogFileName)));
        std::string localText = local ? std::move(*local) : std::string(kInitialVersionLog);
        if (checkCRC)
            co_await CalcNeedUpdateBundleFileCRC(*record, package, *remote, localText);
        else
            co_await CalcNeedUpdateBundle(*record, package, *remote, localText);
    }

    if (record->NeedUpdateSize >= 1)
        record->NeedUpdate = true;
    else
        record->CloseCRCFiles();
    co_return record;
}

Tasks::Task<> AssetComponent::CalcNeedUpdateBundle(UpdateBundleDataInfo& record, std::string const& package, std::string const& remote, std::string const& local)
{
    auto remoteLines = ReadHeaders(record, package, remote, local);

    auto shippedLocation = (std::filesystem::path(AssetComponentConfig::LocalBundlePath.Get()) / package / kVersionLogFileName).string();
    auto shipped = co_await ReadLocationText(shippedLocation);
    std::string shippedText = shipped ? std::move(*shipped) : std::string(kInitialVersionLog);

    auto& known = record.PackageCRCDictionary[package];
    std::unordered_map<std::string_view, uint32_t> shippedCrc;
    auto shippedLines = SplitLines(shippedText);
    for (size_t i = 1; i < shippedLines.size(); ++i) {
        if (IsBlankLine(shippedLines[i]))
            continue;
        auto entry = ReadVersionLogEntry(shippedLines[i]);
        if (!entry)
            FailCheck(package, "the shipped version log, line " + std::to_string(i + 1), entry.GetError().message);
        if (!shippedCrc.try_emplace(entry->FileName, entry->Crc).second)
            FailCheck(package, "the shipped version log, line " + std::to_string(i + 1), "file " + QuoteLine(entry->FileName) + " is listed twice");
        known.try_emplace(std::string(entry->FileName), entry->Crc);
    }

    auto packageDirectory = std::filesystem::path(AssetComponentConfig::HotfixPath.Get()) / package;
    UpdateBundleDataInfo::FileSizes need;
    std::unordered_map<std::string, uint32_t> needCrc;
    std::unordered_set<std::string_view> seen;
    seen.reserve(remoteLines.size());
    for (size_t i = 1; i < remoteLines.size(); ++i) {
        if (IsBlankLine(remoteLines[i]))
            continue;
        auto entry = ReadVersionLogEntry(remoteLines[i]);
        if (!entry)
            FailCheck(package, "the server's version log, line " + std::to_string(i + 1), entry.GetError().message);
        auto name = entry->FileName;
        if (!seen.insert(name).second)
            FailCheck(package, "the server's version log, line " + std::to_string(i + 1), "file " + QuoteLine(name) + " is listed twice");
        if (auto valid = CheckBundleFileName(name); !valid)
            FailCheck(package, "the server's version log, line " + std::to_string(i + 1), valid.GetError().message);

        std::string fileName(name);
        bool upToDate = false;
        auto knownCrc = known.find(fileName);
        if (knownCrc != known.end() && knownCrc->second == entry->Crc) {
            auto shippedEntry = shippedCrc.find(name);
            if (shippedEntry != shippedCrc.end() && shippedEntry->second == knownCrc->second)
                upToDate = true;
            else
                upToDate = FileExists(packageDirectory / LocalBundleFilePath(name));
        }
        if (!upToDate) {
            need[fileName] = entry->Size;
            needCrc[fileName] = entry->Crc;
        }
    }
    RecordNeed(record, package, std::move(need), std::move(needCrc));
}

// Results of the lines of one batch of the recomputed-CRC rule, kept by line so that the files to
// download keep the version log's order.
struct AssetComponent::CrcCheckLine {
    bool needed = false;
    std::string fileName;
    int64_t size = 0;
    uint32_t crc = 0;
    std::string error;
};

Tasks::Task<> AssetComponent::CalcNeedUpdateBundleFileCRC(UpdateBundleDataInfo& record, std::string const& package, std::string const& remote, std::string const& local)
{
    auto remoteLines = ReadHeaders(record, package, remote, local);

    UpdateBundleDataInfo::FileSizes need;
    std::unordered_map<std::string, uint32_t> needCrc;
    int32_t lineCount = int32_t(remoteLines.size()) - 1;
    _checkCount = lineCount;
    constexpr int32_t kBatchSize = 5;
    std::string firstError;
    int32_t firstErrorLine = 0;
    for (int32_t batchStart = 1; batchStart <= lineCount; batchStart += kBatchSize) {
        int32_t batchSize = std::min(kBatchSize, lineCount - batchStart + 1);
        _checkCount = batchSize;
        Tasks::TaskCompletionSource<> finished;
        auto results = std::vector<CrcCheckLine>(size_t(batchSize));
        for (int32_t k = 0; k < batchSize; ++k)
            Tasks::Adopt(CheckFileCRC(remoteLines[size_t(batchStart + k)], package, results[size_t(k)], finished));
        co_await finished;
        _checkCount = 0;
        for (int32_t k = 0; k < batchSize; ++k) {
            auto& result = results[size_t(k)];
            if (!result.error.empty() && firstError.empty()) {
                firstError = result.error;
                firstErrorLine = batchStart + k + 1;
            }
            if (result.needed) {
                need[result.fileName] = result.size;
                needCrc[result.fileName] = result.crc;
            }
        }
    }
    // A malformed line counted down like the others, so the check got here; it still fails.
    if (!firstError.empty())
        FailCheck(package, "the server's version log, line " + std::to_string(firstErrorLine), firstError);
    RecordNeed(record, package, std::move(need), std::move(needCrc));
}

Tasks::Task<> AssetComponent::CheckFileCRC(std::string_view remoteVersionDataLine, std::string const& bundlePackageName, CrcCheckLine& result, Tasks::TaskCompletionSource<> finishTcs)
{
    if (!IsBlankLine(remoteVersionDataLine)) {
        auto entry = ReadVersionLogEntry(remoteVersionDataLine);
        if (!entry) {
            result.error = entry.GetError().message;
        } else if (auto valid = CheckBundleFileName(entry->FileName); !valid) {
            result.error = valid.GetError().message;
        } else {
            std::string fileName(entry->FileName);
            uint32_t crc = 0;
            try {
                crc = co_await VerifyHelper::GetFileCRC32(BundleFileExistPath(bundlePackageName, LocalBundleFilePath(fileName)));
            } catch (std::exception const& error) {
                result.error = error.what();
            }
            if (result.error.empty() && crc != entry->Crc) {
                result.needed = true;
                result.fileName = std::move(fileName);
                result.size = entry->Size;
                result.crc = entry->Crc;
            }
        }
    }
    _checkCount -= 1;
    if (_checkCount <= 0)
        finishTcs.TrySetResult();
}

Tasks::Task<> AssetComponent::DownLoadUpdate(std::shared_ptr<UpdateBundleDataInfo> updateBundleDataInfo)
{
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        AssetLogHelper::LogError("AssetLoadMode != AssetLoadMode.Build 不需要更新");
        co_return;
    }
    auto& record = *updateBundleDataInfo;
    if (record.Cancel)
        co_return;

    auto queues = std::make_shared<DownLoadTaskQueues>();
    Tasks::TaskCompletionSource<> key;
    for (auto const& [package, files] : record.PackageNeedUpdateBundlesInfos) {
        auto& queue = (*queues)[package];
        auto directory = (std::filesystem::path(AssetComponentConfig::HotfixPath.Get()) / package).string();
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        RemoveLeftoverTemporaryFiles(directory);
        auto const* crcs = record.PackageNeedUpdateBundlesCRC.Find(package);
        for (auto const& [fileName, size] : files) {
            auto job = std::make_shared<DownLoadTask>();
            job->UpdateBundleDataInfo = updateBundleDataInfo;
            job->DownLoadingKey = key;
            job->PackageDownLoadTask = queues;
            job->PackegName = package;
            job->DownLoadPackagePath = directory;
            job->FileName = fileName;
            job->FileSize = size;
            if (crcs) {
                if (auto crc = crcs->find(fileName); crc != crcs->end())
                    job->FileCRC = crc->second;
            }
            queue.push_back(std::move(job));
        }
    }

    // A cancellation ends the wait at once; jobs still in flight then discard what they receive.
    record.CancelSignal().OnCompleted([key]() mutable { key.TrySetResult(); });
    bool started = false;
    for (int32_t i = 0; i < AssetComponentConfig::MaxDownLoadCount; ++i)
        started = DownLoadTask::StartNext(*queues) || started;
    record.AttachProgressHook();
    // With no file to fetch nothing would ever complete the key.
    if (started)
        co_await key;
    record.CloseCRCFiles();

    for (auto const& entry : record.PackageNeedUpdateBundlesInfos) {
        // A named reference, not a structured binding: lambdas below capture it.
        auto const& package = entry.first;
        if (record.Cancel)
            co_return;
        auto directory = std::filesystem::path(AssetComponentConfig::HotfixPath.Get()) / package;
        auto fetch = [&](std::string_view fileName) { return DownloadBundleHelper::DownloadDataByUrl(AssetComponentConfig::BundleServerUrl + package + "/" + std::string(fileName)); };
        auto failed = [&] {
            record.CancelUpdate();
            AssetLogHelper::LogError("获取Log表失败, PackageName: " + package);
        };
        auto write = [&](std::string_view fileName, std::vector<uint8_t> const& bytes) {
            auto written = CreateUpdateLogFile((directory / fileName).string(), Utf8Text(bytes));
            if (!written) {
                AssetLogHelper::LogError(written.GetError().message);
                record.CancelUpdate();
            }
            return bool(written);
        };
        auto const* type = record.PackageToType.Find(package);
        if (!type || *type != PackageType::Origin) {
            static constexpr std::string_view kManifests[] = { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" };
            std::vector<std::vector<uint8_t>> manifests;
            for (auto name : kManifests) {
                auto bytes = co_await fetch(name);
                if (!bytes) {
                    failed();
                    co_return;
                }
                manifests.push_back(std::move(*bytes));
            }
            for (size_t i = 0; i < manifests.size(); ++i) {
                if (!write(kManifests[i], manifests[i]))
                    co_return;
            }
        }
        auto versionLog = co_await fetch(kVersionLogFileName);
        if (!versionLog) {
            failed();
            co_return;
        }
        if (!write(kVersionLogFileName, *versionLog))
            co_return;
    }

    record.SmoothProgress = 100;
    record.DetachProgressHook();
    record.DownLoadFinishCallback.Invoke();
    AssetLogHelper::LogError("下载完成");
}

}
