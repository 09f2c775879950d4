#pragma once

#include "content/runtime/asset_load_mode.h"
#include "platform/engine/objects/script_component.h"
#include "platform/tasks/task.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class IUpdater;

namespace Tolva {
class UpdateBundleDataInfo;
}

// The first scene's updater: pushes its settings into the content runtime, runs the runtime's
// per-frame step for the whole run, and on start checks the main package, asks before downloading,
// shows progress and speed, initialises the package and opens the game scene. Main thread.
class Updater final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Updater"; }

    static constexpr std::string_view kDefaultBaseURL = "http://127.0.0.1:7888/DLC/";
    static constexpr std::string_view kDefaultGameScene = "Assets/HotUpdateResources/Scene/Game.scene";
    // The error dialog's texts of the failures after which the player can only go back or quit.
    static constexpr char const* kAnotherUpdateText = "另一个更新正在进行，请等它结束后重试";
    static constexpr char const* kCheckFailedText = "检查更新失败，请重试";
    static constexpr char const* kDownloadFailedText = "下载失败，请重试";
    // Long enough for a stopped check's request to give up (the web layer's stall limit).
    static constexpr std::chrono::milliseconds kStoppingWait { 40'000 };

    std::string baseURL { kDefaultBaseURL };
    std::string gameScene { kDefaultGameScene };
    std::string mainPackageName = "Main";
    std::string mainPackageKey;
    // The Ed25519 public key (PEM or Base64) the main package must be signed with; empty: unsigned.
    // With a key, the update refuses a version log whose signature does not verify, a file whose
    // SHA-256 is not the signed one and a version lower than the device's.
    std::string mainPackagePublicKey;
    bool mainPackageCheckCRC = true;
    Tolva::AssetLoadMode mode = Tolva::AssetLoadMode::Develop;

    using Record = std::shared_ptr<Tolva::UpdateBundleDataInfo>;

    // The live updater, or null.
    static Updater* Instance();

    // The check of one package.
    static Tasks::Task<Record> CheckPackage(std::string bundlePackageName, bool checkCRC);
    // Element 0 (local) or 1 (remote) of the package's versions, or -1; checks first when package
    // is null.
    static Tasks::Task<int32_t> GetLocalPackageVersion(std::string bundlePackageName, Record package);
    static Tasks::Task<int32_t> GetRemotePackageVersion(std::string bundlePackageName, Record package);

    // Runs one update on by itself (see the class comment); returns at once. A failure of the
    // check or the download (another update holding the data directory, a full disk, a cancelled
    // download) shows the error dialog: "返回" ends the update with OnUpdateFinish(false), "退出" quits.
    // Destroying the live updater stops every update it runs: the download is cancelled, the
    // listener hears nothing more and no scene opens. An update started while a stopped one is still
    // ending (its files, its lock) waits for it, up to kStoppingWait.
    static void UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC, Record package, std::string key, std::string nextScene);
    static void UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC, std::string key, std::string nextScene);
    static void UpdatePackage(std::string bundlePackageName, bool checkCRC, Record package, std::string key, std::string nextScene,
        std::function<void(std::string const&)> onMessage, std::function<void(float)> onProgress, std::function<void(std::string const&)> onVersion,
        std::function<void(float)> onLoadSceneProgress, std::function<void()> onLoadSceneFinished, std::function<void(bool)> onUpdateFinished);

    // Asks, then deletes the package's downloaded directory. A name that is not one plain directory
    // name is refused (logged).
    static void ClearPackage(std::string const& bundlePackageName);

    void Init();
    // The start button's action.
    void StartUpdate();
    void ClearPackageForButton(std::string const& bundlePackageName);

    // Forgets the live updater (tests between engine resets).
    static void ResetStatics();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnNotification(std::string_view name, Engine::NotificationArgs const& args) override;
    bool ReceivesNotification(std::string_view message) const override { return message == "StartUpdate" || message == "ClearPackageForButton"; }

    struct RunningUpdate;

private:
    using RunningPtr = std::shared_ptr<RunningUpdate>;
    static void Quit();
    static Tasks::Task<> Run(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC, Record package, std::optional<std::string> key, std::string nextScene, RunningPtr run);
    static Tasks::Task<> RunSteps(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC, Record package, std::optional<std::string> key, std::string nextScene, RunningPtr run);
    static void ShowError(std::shared_ptr<IUpdater> updater, std::string const& content);
    // True when the download completed and the update goes on; on a failure it shows the error,
    // unless the update was stopped meanwhile (then nothing more may reach the screen).
    static Tasks::Task<bool> Download(Record package, std::shared_ptr<IUpdater> const& updater, RunningPtr const& run);
    static Tasks::Task<> Finish(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, std::optional<std::string> key, std::string nextScene, RunningPtr run);
    // Waits for the stopped updates still ending, up to kStoppingWait.
    static Tasks::Task<> WaitForStoppedUpdates();

    bool _initialised = false;
};

// The progress reporter's text of a percentage: rounded to two decimals, ties to even, in the
// shortest form ("45.68", "100", "0.5").
std::string ProgressNumberText(float percent);
