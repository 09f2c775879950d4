// The update operations of AssetComponent: the update check by either comparison rule, and the
// download of what it found.

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_log_helper.h"
#include "content/format/atomic_file.h"
#include "content/format/bundle_file_name.h"
#include "content/format/crc_log.h"
#include "content/update/content_signature.h"
#include "content/update/down_load_task.h"
#include "content/update/download_bundle_helper.h"
#include "content/update/file_committer.h"
#include "content/format/log_text.h"
#include "content/runtime/manifest_reader.h"
#include "content/format/text_bounds.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/update/partial_download.h"
#include "content/update/server_urls.h"
#include "content/update/update_bundle_data_info.h"
#include "content/format/verify_helper.h"
#include "content/format/version_log.h"
#include "platform/core/regular_file.h"
#include "platform/tasks/thread_pool.h"
#include "platform/web/web_request.h"
#include "content/format/package_file_names.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/statvfs.h>
#include <unordered_set>

namespace Tolva {

namespace {

std::string CurrentLocalTimeText()
{
    // localtime_r fills the caller's own struct instead of a shared static one. The pattern gives
    // 19 characters for a four-digit year, so the buffer of 32 has room for them and the
    // terminator.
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

std::span<uint8_t const> AsBytes(std::string_view text)
{
    // The span only points into the text, so the text must stay alive and unchanged for as long as
    // the span is used.
    return { reinterpret_cast<uint8_t const*>(text.data()), text.size() };
}

// Reads a plain path, a "file://" URL or a shipped-content location as text; none when it
// cannot be read.
Tasks::Task<std::optional<std::string>> ReadLocationText(std::string location)
{
    auto request = Web::WebRequest::Get(std::move(location));
    co_await request->Completion();
    std::optional<std::string> text;
    // The body is taken out before the request is released below. A failed request leaves the
    // result none, which callers must tell apart from a file that was read and is empty.
    if (request->GetResponse().success)
        text = Utf8Text(request->TakeBody());
    request->Release();
    co_return text;
}

// The file's text; a file that does not open is an error, not an exception of the pool.
Tasks::Task<Velmor::Result<std::string>> ReadWholeFile(std::filesystem::path path)
{
    // The path is moved into the job, so the background thread owns it and does not depend on the
    // caller's copy.
    return Tasks::RunInBackground([path = std::move(path)]() -> Velmor::Result<std::string> {
        return Velmor::ReadRegularFileText(path.string(), Velmor::kDocumentMaxBytes);
    });
}

// Why the check of `package` fails, naming the log at fault.
Velmor::Error CheckFailure(std::string const& package, std::string_view log, std::string const& why)
{
    return { std::string(log) + " of package " + package + ": " + why };
}

// The header step shared by both rules; returns the split server log.
Velmor::Result<std::vector<std::string_view>> ReadHeaders(UpdateBundleDataInfo& record, std::string const& package, std::string_view remote, std::string_view local)
{
    auto remoteLines = SplitLines(remote);
    auto localLines = SplitLines(local);
    auto remoteVersion = ReadHeaderVersion(remoteLines[0], true);
    if (!remoteVersion)
        return CheckFailure(package, "the server's version log", remoteVersion.GetError().message);
    auto localVersion = ReadHeaderVersion(localLines[0], false);
    if (!localVersion)
        return CheckFailure(package, "the device's version log", localVersion.GetError().message);

    // The pair holds the device's version first and the server's second. It is stored only after
    // both headers have been read, so a bad header leaves no half-filled entry.
    record.PackageToVersion[package] = { localVersion.Value(), remoteVersion.Value() };
    record.PackageToType[package] = ReadPackageType(SplitFields(remoteLines[0])[2]);
    // A lower server version is only logged here and the comparison goes on. For a package with a
    // key, RefuseDowngrade has already ended the check by this point unless downgrades are
    // allowed.
    if (remoteVersion.Value() < localVersion.Value()) {
        AssetLogHelper::LogError("本地版本号优先与远程版本号 " + std::to_string(localVersion.Value()) + ">" + std::to_string(remoteVersion.Value())
            + "\nlocalBundleTime: " + std::string(ReadHeaderBuildTime(localLines[0])) + "\nremoteBundleTime: "
            + std::string(ReadHeaderBuildTime(remoteLines[0])) + "\nNote: 发送了版本回退或者忘了累进版本号");
    }
    return remoteLines;
}

Velmor::Result<void> RecordNeed(UpdateBundleDataInfo& record, std::string const& package, UpdateBundleDataInfo::FileSizes need, std::unordered_map<std::string, uint32_t> needCrc)
{
    // The sum runs in a local variable and is stored after the loop, so an overflow leaves the
    // record as it was. It starts from the packages counted earlier, which makes the limit apply
    // to the whole update and not to one package.
    int64_t total = record.NeedUpdateSize;
    for (auto const& [name, size] : need) {
        if (__builtin_add_overflow(total, size, &total))
            return CheckFailure(package, "the server's version log", "the sizes of the files to download add up to more than " + std::to_string(INT64_MAX) + " bytes");
    }
    record.NeedUpdateSize = total;
    record.NeedDownLoadBundleCount += int32_t(need.Count());
    record.PackageNeedUpdateBundlesInfos[package] = std::move(need);
    record.PackageNeedUpdateBundlesCRC[package] = std::move(needCrc);
    return {};
}

bool FileExists(std::filesystem::path const& path)
{
    // The error_code overload does not throw for a path that cannot be examined. Such a path
    // counts as no file, as do a missing one and a directory.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Why the device's version log cannot be used, or none.
std::optional<std::string> LocalVersionLogProblem(std::string_view text)
{
    if (auto bounded = CheckLogTextBounds(text, "it"); !bounded)
        return bounded.GetError().message;
    // Without a line feed, find gives npos and substr then takes the whole text, so a log of just
    // a header line is read too.
    auto header = text.substr(0, text.find('\n'));
    if (auto version = ReadHeaderVersion(header, false); !version)
        return version.GetError().message;
    return std::nullopt;
}

// Fetches a small signed-content file; none after the usual messages.
Tasks::Task<std::optional<std::string>> FetchSignedFile(std::string const& package, std::string_view fileName, uint64_t maxBytes)
{
    auto bytes = co_await DownloadBundleHelper::DownloadDataByUrls(ServerFileUrls(package, fileName), maxBytes);
    if (!bytes)
        co_return std::nullopt;
    co_return Utf8Text(*bytes);
}

// For a package with a public key: the server's version log must carry a valid signature, and the
// signed list of SHA-256 hashes becomes what every downloaded file is checked against.
Tasks::Task<Velmor::Result<void>> CheckSignedContent(UpdateBundleDataInfo& record, std::string const& package, std::string const& remote, Crypto::Ed25519PublicKey key)
{
    // Neither text has its entries read before its signature has been verified: first the version
    // log, then the list of hashes, and only then ReadFileHashes and the comparison of names. The
    // record receives the hashes last, so a check that fails anywhere on the way stores none.
    auto signature = co_await FetchSignedFile(package, kVersionLogSignatureFileName, 4096);
    if (!signature)
        co_return CheckFailure(package, "the server's version log", "its signature " + std::string(kVersionLogSignatureFileName) + " cannot be fetched");
    if (auto verified = ContentSignature::Verify(kVersionLogFileName, remote, AsBytes(*signature), key); !verified)
        co_return CheckFailure(package, "the server's version log", verified.GetError().message);
    auto hashes = co_await FetchSignedFile(package, kFileHashesFileName, kMaxLogTextBytes);
    auto hashesSignature = co_await FetchSignedFile(package, kFileHashesSignatureFileName, 4096);
    if (!hashes || !hashesSignature)
        co_return CheckFailure(package, "the server's signed hashes", std::string(kFileHashesFileName) + " or its signature cannot be fetched");
    if (auto verified = ContentSignature::Verify(kFileHashesFileName, *hashes, AsBytes(*hashesSignature), key); !verified)
        co_return CheckFailure(package, "the server's signed hashes", verified.GetError().message);
    auto read = ReadFileHashes(*hashes);
    if (!read)
        co_return CheckFailure(package, "the server's signed hashes", read.GetError().message);
    // Every file the version log lists must have its hash.
    auto lines = SplitLines(remote);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (IsBlankLine(lines[i]))
            continue;
        auto name = SplitFields(lines[i])[0];
        // Catching a missing hash here fails the check before any file is downloaded.
        if (!read->contains(std::string(name)))
            co_return CheckFailure(package, "the server's signed hashes", "file " + QuoteLine(name) + " has no signed hash");
    }
    record.PackageFileSha256[package] = std::move(read).Value();
    co_return Velmor::Result<void> {};
}

// A signed package never goes back to an older version unless that is allowed.
Velmor::Result<void> RefuseDowngrade(std::string const& package, std::string_view remote, std::string_view local)
{
    auto remoteVersion = ReadHeaderVersion(remote.substr(0, remote.find('\n')), true);
    auto localVersion = ReadHeaderVersion(local.substr(0, local.find('\n')), false);
    // A device at version 7 offered 5 is refused, while an equal or higher version passes. If
    // either header does not read, the function lets it through, because ReadHeaders reads the
    // same headers afterwards and reports the error.
    if (remoteVersion && localVersion && remoteVersion.Value() < localVersion.Value()) {
        return CheckFailure(package, "the server's version log", "it offers version " + std::to_string(remoteVersion.Value()) + ", lower than the device's "
            + std::to_string(localVersion.Value()) + "; downgrades are not allowed");
    }
    return {};
}

// Bytes that the download of `record` will write, partial files already on the disk deducted,
// with room for the manifests and version logs.
int64_t BytesToWrite(UpdateBundleDataInfo const& record)
{
    // The shift gives 4194304 bytes, added once for the whole update and not for each package.
    constexpr int64_t kRoomForLogs = int64_t(4) << 20;
    int64_t total = kRoomForLogs;
    for (auto const& [package, files] : record.PackageNeedUpdateBundlesInfos) {
        auto directory = std::filesystem::path(AssetComponentConfig::HotfixPath.Get()) / package;
        for (auto const& [name, size] : files) {
            std::error_code error;
            auto partial = std::filesystem::file_size(PartialDownload::PartialPath(directory / LocalBundleFilePath(name)), error);
            // A 100-byte file with 30 bytes in its partial file leaves 70. A partial file longer
            // than the listed size gives a negative number, which the addition below counts as 0,
            // and a partial file that is missing deducts nothing.
            int64_t left = std::max<int64_t>(size, 0) - (error ? 0 : int64_t(std::min<uintmax_t>(partial, uintmax_t(INT64_MAX))));
            // On overflow the largest value is returned, so CheckFreeSpace compares against a huge
            // need and not against a wrapped, possibly negative one.
            if (__builtin_add_overflow(total, std::max<int64_t>(left, 0), &total))
                return INT64_MAX;
        }
    }
    return total;
}

// Fails when the data directory has less free space than the download needs.
Velmor::Result<void> CheckFreeSpace(UpdateBundleDataInfo const& record)
{
    std::string directory(AssetComponentConfig::HotfixPath.Get());
    struct statvfs info {};
    if (::statvfs(directory.c_str(), &info) != 0)
        return {}; // nothing to go by; the writes will tell
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Both are
    // widened before the multiplication so that the product is formed in 64 bits.
    auto available = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
    auto needed = BytesToWrite(record);
    if (uint64_t(needed) > available) {
        return Velmor::Error { "not enough free space in " + directory + ": the update needs " + std::to_string(needed) + " bytes, "
            + std::to_string(available) + " are free" };
    }
    return {};
}

// A package's new log files, by name, in the order they are written.
using PackageLogs = std::vector<std::pair<std::string_view, std::string>>;

// The manifests and version log that replace a package's own, each fetched and checked: everything
// is checked before anything is replaced, so a package keeps its old ones unless the new ones are
// complete and readable. An error without a message has been logged by the fetch.
Tasks::Task<Velmor::Result<PackageLogs>> FetchPackageLogs(UpdateBundleDataInfo const& record, std::string const& package)
{
    auto fetch = [&](std::string_view fileName) { return DownloadBundleHelper::DownloadDataByUrls(ServerFileUrls(package, fileName), kMaxLogTextBytes); };
    PackageLogs texts;
    // A package of type Origin gets only its version log replaced. One whose type was not recorded
    // is treated as having manifests.
    auto const* type = record.PackageToType.Find(package);
    if (!type || *type != PackageType::Origin) {
        auto const& kManifests = Tolva::kManifestFileNames;
        // The manifests are parsed into this throwaway object purely to prove that they read. The
        // package's live runtime information is not touched.
        BundleRuntimeInfo scratch(package, std::nullopt);
        for (auto name : kManifests) {
            auto bytes = co_await fetch(name);
            if (!bytes)
                co_return Velmor::Error {};
            auto text = Utf8Text(*bytes);
            if (auto const* hashes = record.PackageFileSha256.Find(package)) {
                // Hashes are present only for a package that went through CheckSignedContent. A
                // manifest absent from the signed list is refused in the same way as one whose
                // hash differs.
                auto hash = hashes->find(std::string(name));
                if (hash == hashes->end() || hash->second != Crypto::Sha256Of(AsBytes(text)))
                    co_return Velmor::Error { "the server's " + std::string(name) + " of package " + package + " is not the signed one (its SHA-256 differs)" };
            }
            // The reader is chosen by position, so kManifestFileNames must list the files manifest
            // first, the depends manifest second and the groups manifest last.
            auto read = name == kManifests[0] ? ManifestReader::ReadFileLogs(text, scratch)
                : name == kManifests[1]       ? ManifestReader::ReadDependLogs(text, scratch)
                                              : ManifestReader::ReadGroupLogs(text, scratch);
            if (!read)
                co_return Velmor::Error { "the server's " + std::string(name) + " of package " + package + " does not read as a manifest: " + read.GetError().message };
            texts.emplace_back(name, std::move(text));
        }
    }
    auto versionLog = co_await fetch(kVersionLogFileName);
    if (!versionLog)
        co_return Velmor::Error {};
    auto versionText = Utf8Text(*versionLog);
    // CheckBundlePackages keeps the text from which the needed files were worked out, and the log
    // fetched now has to equal it byte for byte. Only a record without that text falls back to
    // testing that the header reads.
    if (auto const* checked = record.PackageRemoteVersionLog.Find(package)) {
        if (versionText != *checked) {
            co_return Velmor::Error { "the server's version log of package " + package + " changed during the update; the files fetched belong to the "
                                      "version that was checked, so the new one is not installed (update again)" };
        }
    } else if (auto header = ReadHeaderVersion(versionText.substr(0, versionText.find('\n')), true); !header) {
        co_return Velmor::Error { "the server's version log of package " + package + ": " + header.GetError().message };
    }
    texts.emplace_back(kVersionLogFileName, std::move(versionText));
    co_return texts;
}

// Clears the download queues when the download ends, however it ends: each queued job holds the
// queues, so queues left filled (a cancellation) would keep themselves and the record alive.
struct ClearQueuesOnExit {
    std::shared_ptr<DownLoadTaskQueues> queues;
    ~ClearQueuesOnExit()
    {
        // Only the queues are emptied. The map itself lives on while jobs still running hold it,
        // and they then find nothing further to start.
        for (auto& [package, queue] : *queues)
            queue.clear();
    }
};

}

Velmor::Result<void> AssetComponent::CreateUpdateLogFile(std::string const& filePath, std::optional<std::string_view> fileData)
{
    // No text and an empty text both become a file holding a single line feed, which is how
    // CheckBundlePackages starts a new CRC log. Any other text gains one line feed at its end.
    std::string text(fileData.value_or(std::string_view {}));
    text += '\n';
    return WriteFileAtomically(filePath, { reinterpret_cast<uint8_t const*>(text.data()), text.size() });
}

Tasks::Task<std::optional<std::string>> AssetComponent::GetRemoteBundlePackageVersionLog(std::string bundlePackageName)
{
    auto bytes = co_await DownloadBundleHelper::DownloadDataByUrls(ServerFileUrls(bundlePackageName, kVersionLogFileName), kMaxLogTextBytes);
    // The caller gets none after the message is logged. CheckBundlePackages then skips this
    // package and goes on with the others.
    if (!bytes) {
        AssetLogHelper::LogError(bundlePackageName + "获取更新索引列表失败");
        co_return std::nullopt;
    }
    co_return Utf8Text(*bytes);
}

Tasks::Task<std::shared_ptr<UpdateBundleDataInfo>> AssetComponent::CheckAllBundlePackageUpdate(InsertionOrderedMap<std::string, bool> bundlePackageNames)
{
    auto record = std::make_shared<UpdateBundleDataInfo>();
    // Only Build mode asks the server. In Local mode HotfixPath is set to LocalBundlePath, so both
    // settings name the same directory from then on, and the record returns with no update needed.
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        record->NeedUpdate = false;
        if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Local)
            AssetComponentConfig::HotfixPath = std::string(AssetComponentConfig::LocalBundlePath.Get());
        else
            AssetLogHelper::LogError("AssetLoadMode = AssetLoadMode.Develop 只能在编辑器下运行");
        co_return record;
    }
    record->UpdateTime = CurrentLocalTimeText();
    auto checked = co_await CheckBundlePackages(*record, std::move(bundlePackageNames));
    // The check's one boundary: what failed inside it, as an error result, becomes the error that
    // the caller's wait on the check raises.
    if (!checked)
        throw std::runtime_error(checked.GetError().message);

    // When there are bytes to fetch, the CRC logs stay open and the directory lock stays held,
    // because DownLoadUpdate goes on using both with this record. Otherwise no download follows
    // that would give them back, so it happens here.
    if (record->NeedUpdateSize >= 1) {
        record->NeedUpdate = true;
    } else {
        record->CloseCRCFiles();
        record->ReleaseDataDirectoryLock();
    }
    co_return record;
}

Tasks::Task<Velmor::Result<void>> AssetComponent::CheckBundlePackages(UpdateBundleDataInfo& record, InsertionOrderedMap<std::string, bool> bundlePackageNames)
{
    // Another updater writing into the same directory would race this one for every file.
    CO_TRY(record.HoldDataDirectoryLock());

    for (auto const& [package, askedCRC] : bundlePackageNames) {
        // A copy, because an unusable device log further down switches this one package to the CRC
        // rule whatever the caller asked for.
        bool checkCRC = askedCRC;
        auto remote = co_await GetRemoteBundlePackageVersionLog(package);
        if (!remote) {
            AssetLogHelper::LogError("未找到远程分包: " + package);
            continue;
        }
        if (auto bounded = CheckLogTextBounds(*remote, Tolva::kVersionLogFileName); !bounded)
            co_return CheckFailure(package, "the server's version log", bounded.GetError().message);
        // An error from KeyOf ends the whole check, whereas an empty key means the package is
        // unsigned and goes on without the signature steps.
        auto key = CO_TRY(ContentSignature::KeyOf(package));
        if (key) {
            // Runs before the package directory is created and before its logs are read or
            // replaced, so a package whose signature fails has had nothing changed in its
            // directory.
            auto signedContent = co_await CheckSignedContent(record, package, *remote, *key);
            CO_TRY(std::move(signedContent));
        }
        auto packageDirectory = std::filesystem::path(AssetComponentConfig::HotfixPath.Get()) / package;
        std::error_code error;
        std::filesystem::create_directories(packageDirectory, error);
        if (error)
            co_return Velmor::Error { "cannot create " + packageDirectory.string() + ": " + error.message() };

        auto crcLog = packageDirectory / kCrcLogFileName;
        auto& known = record.PackageCRCDictionary[package];
        bool createLog = !FileExists(crcLog);
        if (!createLog) {
            // A log that cannot be read at all ends the check. One that reads but exceeds the
            // limits is replaced by a new one, as explained below.
            auto read = co_await ReadWholeFile(crcLog);
            auto text = CO_TRY(std::move(read));
            if (auto bounded = CheckLogTextBounds(text, crcLog.string()); bounded) {
                ReadCrcLog(text, known);
            } else {
                // Without its records every file is downloaded again, which is safe; a log kept
                // over the limits would refuse every later update the same way.
                AssetLogHelper::LogError(bounded.GetError().message + "; starting a new CRC log");
                createLog = true;
            }
        }
        if (createLog)
            CO_TRY(CreateUpdateLogFile(crcLog.string(), std::nullopt));
        // Opened only after the old records have been read and the file has been created or
        // replaced, so the writer works on the log that stays in place. The record owns it until
        // CloseCRCFiles.
        record.PackageCRCFile.TryAdd(package, CO_TRY(CrcLogWriter::Open(crcLog)));

        auto local = co_await ReadLocationText(BundleFileExistPath(package, std::string(kVersionLogFileName)));
        // A device without a version log starts from the initial one, held in memory only. Unlike
        // a damaged log this does not force the CRC rule, so the caller's choice stands.
        std::string localText = local ? std::move(*local) : std::string(kInitialVersionLog);
        if (auto why = LocalVersionLogProblem(localText)) {
            // An empty or damaged log (an interrupted write, a full disk) says nothing about the
            // files: no version, and every file judged by its bytes.
            AssetLogHelper::LogWarning("the device's version log of " + package + " is unusable (" + *why
                + "); taking version 0 and checking every file by its CRC");
            localText = std::string(kInitialVersionLog);
            checkCRC = true;
        }
        // FetchPackageLogs later compares the log it is about to install with this text.
        record.PackageRemoteVersionLog[package] = *remote;
        if (key && !ContentSignature::AllowDowngrade)
            CO_TRY(RefuseDowngrade(package, *remote, localText));
        // Both rules fill the same lists through RecordNeed and differ in how they judge a file:
        // by the recorded CRCs, or by reading its bytes.
        Velmor::Result<void> needed;
        if (checkCRC)
            needed = co_await CalcNeedUpdateBundleFileCRC(record, package, *remote, localText);
        else
            needed = co_await CalcNeedUpdateBundle(record, package, *remote, localText);
        CO_TRY(std::move(needed));
    }
    co_return Velmor::Result<void> {};
}

Tasks::Task<Velmor::Result<void>> AssetComponent::CalcNeedUpdateBundle(UpdateBundleDataInfo& record, std::string const& package, std::string const& remote, std::string const& local)
{
    // This rule decides from recorded CRCs and never reads a bundle's bytes. A file is current
    // when its known CRC equals the server's and it either shipped with that CRC or exists in the
    // package directory. Suppose the server lists 20 and the shipped log 10: with 20 in the CRC
    // log the file must still be found on disk, and with 10 there it is needed without a look at
    // the disk.
    auto remoteLines = CO_TRY(ReadHeaders(record, package, remote, local));

    auto shippedLocation = (std::filesystem::path(AssetComponentConfig::LocalBundlePath.Get()) / package / kVersionLogFileName).string();
    auto shipped = co_await ReadLocationText(shippedLocation);
    std::string shippedText = shipped ? std::move(*shipped) : std::string(kInitialVersionLog);
    if (auto bounded = CheckLogTextBounds(shippedText, Tolva::kVersionLogFileName); !bounded)
        co_return CheckFailure(package, "the shipped version log", bounded.GetError().message);

    auto& known = record.PackageCRCDictionary[package];
    // The keys are views into shippedText, which therefore must not change while the map is in
    // use.
    std::unordered_map<std::string_view, uint32_t> shippedCrc;
    auto shippedLines = SplitLines(shippedText);
    for (size_t i = 1; i < shippedLines.size(); ++i) {
        if (IsBlankLine(shippedLines[i]))
            continue;
        auto entry = ReadVersionLogEntry(shippedLines[i]);
        if (!entry)
            co_return CheckFailure(package, "the shipped version log, line " + std::to_string(i + 1), entry.GetError().message);
        if (!shippedCrc.try_emplace(entry->FileName, entry->Crc).second)
            co_return CheckFailure(package, "the shipped version log, line " + std::to_string(i + 1), "file " + QuoteLine(entry->FileName) + " is listed twice");
        // try_emplace keeps a CRC that the CRC log already supplied, so a downloaded version
        // outranks the shipped one: with 20 in the log and 10 shipped, 20 stays. The shipped value
        // only fills in files the log does not mention.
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
            co_return CheckFailure(package, "the server's version log, line " + std::to_string(i + 1), entry.GetError().message);
        auto name = entry->FileName;
        // A repeated name has to fail here, because `need` is keyed by name and a second line
        // would silently overwrite the size and CRC of the first.
        if (!seen.insert(name).second)
            co_return CheckFailure(package, "the server's version log, line " + std::to_string(i + 1), "file " + QuoteLine(name) + " is listed twice");
        // The name is checked before it becomes part of a path, in the disk lookup below and later
        // in the download.
        if (auto valid = CheckBundleFileName(name); !valid)
            co_return CheckFailure(package, "the server's version log, line " + std::to_string(i + 1), valid.GetError().message);

        std::string fileName(name);
        bool upToDate = false;
        auto knownCrc = known.find(fileName);
        if (knownCrc != known.end() && knownCrc->second == entry->Crc) {
            // A file that shipped with the wanted CRC counts as present without a lookup. Any
            // other match comes from the CRC log, which records a download but does not prove that
            // the file is still there.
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
    co_return RecordNeed(record, package, std::move(need), std::move(needCrc));
}

// Results of the lines of one batch of the recomputed-CRC rule, kept by line so that the files to
// download keep the version log's order.
struct AssetComponent::CrcCheckLine {
    // Set when the file's CRC differs from the server's, and only then are the name, size and CRC
    // filled in. A blank line leaves all fields at their defaults, and a failed one sets just the
    // error.
    bool needed = false;
    std::string fileName;
    int64_t size = 0;
    uint32_t crc = 0;
    std::string error;
};

Tasks::Task<Velmor::Result<void>> AssetComponent::CalcNeedUpdateBundleFileCRC(UpdateBundleDataInfo& record, std::string const& package, std::string const& remote, std::string const& local)
{
    auto remoteLines = CO_TRY(ReadHeaders(record, package, remote, local));

    UpdateBundleDataInfo::FileSizes need;
    std::unordered_map<std::string, uint32_t> needCrc;
    int32_t lineCount = int32_t(remoteLines.size()) - 1;
    _checkCount = lineCount;
    constexpr int32_t kBatchSize = 5;
    std::string firstError;
    int32_t firstErrorLine = 0;
    for (int32_t batchStart = 1; batchStart <= lineCount; batchStart += kBatchSize) {
        int32_t batchSize = std::min(kBatchSize, lineCount - batchStart + 1);
        // The count must stand before the first check is started, since a blank or malformed line
        // counts down without ever waiting.
        _checkCount = batchSize;
        Tasks::TaskCompletionSource<> finished;
        // Sized once and never grown, because each running check holds a reference to its own
        // element until `finished` completes.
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
        co_return CheckFailure(package, "the server's version log, line " + std::to_string(firstErrorLine), firstError);
    co_return RecordNeed(record, package, std::move(need), std::move(needCrc));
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
            // A failure to read the file is stored in the result, so control still reaches the
            // countdown below. An exception leaving here would skip it and the batch would wait
            // without end.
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
    // Every outcome counts down, blank and malformed lines included. The check that brings the
    // count to 0 wakes CalcNeedUpdateBundleFileCRC, which may then read all the results.
    _checkCount -= 1;
    if (_checkCount <= 0)
        finishTcs.TrySetResult();
}

Tasks::Task<> AssetComponent::DownLoadUpdate(std::shared_ptr<UpdateBundleDataInfo> updateBundleDataInfo)
{
    // The work runs in three stages: a job is queued for each needed file, the jobs run until the
    // shared signal completes, and then each package's manifests and version log are installed.
    // Failures are logged and cancel the record instead of being thrown, so a caller has to look
    // at the record to learn how the update ended.
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        AssetLogHelper::LogError("AssetLoadMode != AssetLoadMode.Build 不需要更新");
        co_return;
    }
    auto& record = *updateBundleDataInfo;
    if (record.Cancel)
        co_return;
    if (auto locked = record.HoldDataDirectoryLock(); !locked) {
        AssetLogHelper::LogError(locked.GetError().message);
        record.CancelUpdate();
        co_return;
    }

    auto queues = std::make_shared<DownLoadTaskQueues>();
    // Declared before the first job is queued, so the early return for lack of space clears the
    // queues as well.
    ClearQueuesOnExit clearQueues { queues };
    auto committer = std::make_shared<FileCommitter>();
    // Every job of every package gets a copy of this one signal, so the wait below is for the
    // download as a whole.
    Tasks::TaskCompletionSource<> key;
    for (auto const& [package, files] : record.PackageNeedUpdateBundlesInfos) {
        auto& queue = (*queues)[package];
        auto directory = (std::filesystem::path(AssetComponentConfig::HotfixPath.Get()) / package).string();
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        // Partial files of the files still wanted are continued; every other leftover goes.
        std::unordered_set<std::string> wanted;
        for (auto const& [fileName, size] : files) {
            auto finalPath = std::filesystem::path(directory) / LocalBundleFilePath(fileName);
            // Paths are normalised here, in the callback and in the MayResume lookup alike,
            // because they are compared as plain strings and two spellings of one path would not
            // match.
            wanted.insert(PartialDownload::PartialPath(finalPath).lexically_normal().string());
            wanted.insert(PartialDownload::InfoPath(finalPath).lexically_normal().string());
        }
        // The info files kept: a file without one has nothing to resume (when the listing is whole).
        std::unordered_set<std::string> infos;
        // The callback answers true for a file to keep and false for one to remove. It also notes
        // which info files exist, so the loop over the jobs need not look for each of them on
        // disk.
        bool listed = RemoveLeftoverTemporaryFiles(directory, [&](std::filesystem::path const& path) {
            auto name = path.lexically_normal().string();
            if (!wanted.contains(name))
                return false;
            if (name.ends_with(".info"))
                infos.insert(std::move(name));
            return true;
        });
        auto const* crcs = record.PackageNeedUpdateBundlesCRC.Find(package);
        auto const* hashes = record.PackageFileSha256.Find(package);
        for (auto const& [fileName, size] : files) {
            auto job = std::make_shared<DownLoadTask>();
            job->UpdateBundleDataInfo = updateBundleDataInfo;
            job->DownLoadingKey = key;
            job->PackageDownLoadTask = queues;
            job->Committer = committer;
            job->PackegName = package;
            job->DownLoadPackagePath = directory;
            job->FileName = fileName;
            job->FileSize = size;
            // Resuming is ruled out only when a complete listing showed no info file. After an
            // incomplete listing a missing name proves nothing, so the job may still try.
            job->MayResume = !listed || infos.contains(PartialDownload::InfoPath(std::filesystem::path(directory) / LocalBundleFilePath(fileName)).lexically_normal().string());
            // The CRC and the SHA-256 are looked up separately, because the hashes exist only for
            // a signed package while the CRC comes from the version log.
            if (crcs) {
                if (auto crc = crcs->find(fileName); crc != crcs->end())
                    job->FileCRC = crc->second;
            }
            if (hashes) {
                if (auto hash = hashes->find(fileName); hash != hashes->end())
                    job->FileSha256 = hash->second;
            }
            queue.push_back(std::move(job));
        }
    }
    // Too little room fails before anything is written, not with a full disk halfway.
    if (auto room = CheckFreeSpace(record); !room) {
        AssetLogHelper::LogError(room.GetError().message);
        record.CancelUpdate();
        co_return;
    }

    // A cancellation ends the wait once no file is going in place; jobs still downloading then
    // discard what they receive.
    record.SettledSignal().OnCompleted([key]() mutable { key.TrySetResult(); });
    bool started = false;
    // StartNext stands left of the ||, so it is called on every round. With the operands swapped,
    // short-circuiting would stop after the first job that started. An earlier success also
    // survives a later round that finds nothing to start.
    for (int32_t i = 0; i < AssetComponentConfig::MaxDownLoadCount; ++i)
        started = DownLoadTask::StartNext(*queues) || started;
    record.AttachProgressHook();
    // With no file to fetch nothing would ever complete the key: every file is in place already.
    if (started)
        co_await key;
    else if (!record.Cancel)
        record.FinishUpdate = true;
    // A cancellation has closed the logs already, or leaves them to the files still going in place.
    if (!record.Cancel && !record.CloseCRCFiles())
        record.CancelUpdate();

    for (auto const& entry : record.PackageNeedUpdateBundlesInfos) {
        auto const& package = entry.first;
        // Tested again for each package, because the record may have been cancelled while the
        // previous package's files were being fetched.
        if (record.Cancel)
            co_return;
        auto directory = std::filesystem::path(AssetComponentConfig::HotfixPath.Get()) / package;
        // All of the package's texts are fetched and checked before the loop below writes the
        // first one, so a failed fetch leaves its old manifests in place.
        auto fetched = co_await FetchPackageLogs(record, package);
        if (!fetched) {
            if (!fetched.GetError().message.empty())
                AssetLogHelper::LogError(fetched.GetError().message);
            record.CancelUpdate();
            AssetLogHelper::LogError("获取Log表失败, PackageName: " + package);
            co_return;
        }
        auto texts = std::move(fetched).Value();

        // The version log goes last: it only changes once the package's other files are in place.
        for (auto const& [name, text] : texts) {
            auto written = CreateUpdateLogFile((directory / name).string(), text);
            // A write that fails stops the update with the files written before it already
            // replaced. As the version log comes last, it still holds the old text then, and
            // packages finished earlier keep their new logs.
            if (!written) {
                AssetLogHelper::LogError(written.GetError().message);
                record.CancelUpdate();
                co_return;
            }
        }
    }

    // Reached only once every package's logs have been written. The hook is detached and the lock
    // given back before the callback, so listeners run when the update no longer holds the
    // directory.
    record.SmoothProgress = 100;
    record.DetachProgressHook();
    record.ReleaseDataDirectoryLock();
    record.DownLoadFinishCallback.Invoke();
    AssetLogHelper::LogError("下载完成");
}

}
