#pragma once

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/update/download_bundle_helper.h"
#include "content/runtime/insertion_ordered_map.h"
#include "content/update/update_bundle_data_info.h"
#include "content/format/verify_helper.h"
#include "platform/core/process_state.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/main_thread.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tolva::Testing {

struct PackageFile {
    std::string name; // as in the version log ("\" between directories)
    std::string content;
};

inline uint32_t Crc(std::string_view text)
{
    return VerifyHelper::GetCRC32({ reinterpret_cast<uint8_t const*>(text.data()), text.size() });
}

// A version log listing `files` with their true sizes and CRCs.
inline std::string VersionLog(std::vector<PackageFile> const& files, int version = 1, std::string const& type = "false", std::string const& buildTime = "2024-05-01 10:00")
{
    std::string text = buildTime + "|" + std::to_string(version) + "|" + type;
    for (auto const& file : files)
        text += "\n" + file.name + "|" + std::to_string(file.content.size()) + "|" + std::to_string(Crc(file.content));
    return text;
}

inline std::string ManifestText(std::string const& package, std::string const& manifest)
{
    return "<" + package + "/" + manifest + "|x.ab>";
}

// A server directory, the device's download and shipped roots, and the misbehaving test server;
// the process state is reset around each test and the content runtime set to the Build mode.
class UpdateFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        // Retries back off as they would, only briefly.
        DownloadBundleHelper::RetryDelayFirst = std::chrono::milliseconds(1);
        DownloadBundleHelper::RetryDelayMax = std::chrono::milliseconds(4);
        AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
        AssetComponentConfig::HotfixPath = DataRoot().string();
        AssetComponentConfig::LocalBundlePath = ShippedRoot().string();
        std::filesystem::create_directories(ServerRoot());
        std::filesystem::create_directories(DataRoot());
        std::filesystem::create_directories(ShippedRoot());
        server = std::make_unique<TestSupport::TestServer>(ServerRoot());
        AssetComponentConfig::BundleServerUrl = server->Url("/");
    }
    void TearDown() override
    {
        server->Stop();
        // A cancelled download returns while its jobs in flight still end on the main thread;
        // they are let finish so the next test starts with nothing of this one running.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        Tasks::MainThread::RunUntil([&] {
            return std::chrono::steady_clock::now() >= until
                || std::all_of(checked.begin(), checked.end(), [](auto const& record) { return record.expired(); });
        });
        checked.clear();
        Velmor::ProcessState::ResetAll();
    }

    std::filesystem::path ServerRoot() const { return dir / "server"; }
    std::filesystem::path DataRoot() const { return dir / "data"; }
    std::filesystem::path ShippedRoot() const { return dir / "shipped"; }

    // Puts a package on the server: its files, the three manifests (unless `manifests` is false)
    // and its version log.
    void Publish(std::string const& package, std::vector<PackageFile> const& files, int version = 1, std::string const& type = "false", bool manifests = true) const
    {
        for (auto const& file : files)
            dir.Write("server/" + package + "/" + LocalName(file.name), file.content);
        if (manifests) {
            for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
                dir.Write("server/" + package + "/" + name, ManifestText(package, name));
        }
        dir.Write("server/" + package + "/VersionLogs.txt", VersionLog(files, version, type));
    }

    static std::string LocalName(std::string name)
    {
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }

    std::string DeviceFile(std::string const& package, std::string const& name) const
    {
        return TestSupport::ReadFile(DataRoot() / package / LocalName(name));
    }
    bool DeviceHas(std::string const& package, std::string const& name) const
    {
        return std::filesystem::exists(DataRoot() / package / LocalName(name));
    }

    static std::shared_ptr<UpdateBundleDataInfo> Check(std::vector<std::pair<std::string, bool>> const& packages)
    {
        InsertionOrderedMap<std::string, bool> names;
        for (auto const& [name, checkCrc] : packages)
            names.TryAdd(name, checkCrc);
        auto record = Tasks::BlockOn(AssetComponent::CheckAllBundlePackageUpdate(std::move(names)));
        checked.push_back(record);
        return record;
    }
    static void Download(std::shared_ptr<UpdateBundleDataInfo> const& record)
    {
        Tasks::BlockOn(AssetComponent::DownLoadUpdate(record));
    }

    static std::vector<std::string> NeededFiles(UpdateBundleDataInfo const& record, std::string const& package)
    {
        std::vector<std::string> names;
        if (auto const* files = record.PackageNeedUpdateBundlesInfos.Find(package)) {
            for (auto const& [name, size] : *files)
                names.push_back(name);
        }
        return names;
    }

    TestSupport::TempDir dir;
    std::unique_ptr<TestSupport::TestServer> server;
    // Every record Check made, to wait for the jobs that still hold one at the end of a test.
    static inline std::vector<std::weak_ptr<UpdateBundleDataInfo>> checked;
};

}
