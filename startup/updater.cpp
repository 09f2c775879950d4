/*
 * Runs package updates as coroutines on the main thread. UpdatePackage lists a run and starts Run,
 * which waits for stopped runs, goes through RunSteps (check, question, download, Finish) and then
 * takes the run off the list. The RunningUpdate is the shared state: OnDestroy stops it from
 * outside, and the steps test its stopped flag after their awaits before they touch the listener.
 * Failures of the check or the download end in a dialog, while other exceptions leave through
 * Run's task.
 */
#include "startup/updater.h"

#include "startup/base_updater.h"
#include "startup/message_box.h"
#include "startup/update_screen.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_mgr.h"
#include "content/update/content_signature.h"
#include "content/update/data_directory_lock.h"
#include "content/update/update_bundle_data_info.h"
#include "host/log/log.h"
#include "hotobjects/tools.h"
#include "platform/core/process_state.h"
#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/task_completion_source.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

// One update started by UpdatePackage, until its steps have all returned.
struct Updater::RunningUpdate {
    // Set when the updater that ran it was destroyed: nothing more is reported or opened.
    bool stopped = false;
    // The check's record, once the check returned.
    Record record;
    // The download dialog's answer (false: quit, or stopped before an answer).
    Tasks::TaskCompletionSource<bool> choice;
    // Completed when the update has returned: its download jobs have ended and its lock is gone.
    Tasks::TaskCompletionSource<> ended;

    // The flag goes up first because cancelling the record or answering the choice may resume the
    // update inside this call, and it must already see itself stopped. A second call does nothing,
    // and TrySetResult leaves an answer the player has already given as it is.
    void Stop()
    {
        if (stopped)
            return;
        stopped = true;
        if (record)
            record->CancelUpdate();
        choice.TrySetResult(false);
    }
};

namespace {

// UpdatePackage adds a run and Run erases it when it returns. OnDestroy and WaitForStoppedUpdates
// find the updates still in progress here. As a function-local static it is built at first use.
std::vector<std::shared_ptr<Updater::RunningUpdate>>& Runs()
{
    static std::vector<std::shared_ptr<Updater::RunningUpdate>> runs;
    return runs;
}

Engine::Ref<Updater>& InstanceRef()
{
    static Engine::Ref<Updater> instance;
    return instance;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Updater", Velmor::ProcessState::Stage::Facades, [] { Updater::ResetStatics(); });

// Replaces {0} to {9} with the arguments: "v{0}res{1}" with "1.2" and "7" gives "v1.2res7". An
// index past the arguments inserts nothing, and other braces are copied as they stand. Inserted
// text is not scanned again, so braces inside an argument stay literal.
std::string Format(std::string_view pattern, std::initializer_list<std::string> args)
{
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            size_t index = size_t(pattern[i + 1] - '0');
            if (index < args.size())
                out += *(args.begin() + index);
            i += 2;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// The screen of the first scene as a listener; a destroyed screen hears nothing.
class ScreenListener final : public IUpdater {
public:
    explicit ScreenListener(UpdateScreen* screen)
        : _screen(screen)
    {
    }
    void OnMessage(std::string const& msg) override
    {
        if (auto* s = _screen.Get())
            s->OnMessage(msg);
    }
    void OnProgress(float progress) override
    {
        if (auto* s = _screen.Get())
            s->OnProgress(progress);
    }
    void OnVersion(std::string const& ver) override
    {
        if (auto* s = _screen.Get())
            s->OnVersion(ver);
    }
    void OnLoadSceneProgress(float progress) override
    {
        if (auto* s = _screen.Get())
            s->OnLoadSceneProgress(progress);
    }
    void OnLoadSceneFinish() override
    {
        if (auto* s = _screen.Get())
            s->OnLoadSceneFinish();
    }
    void OnUpdateFinish(bool result) override
    {
        if (auto* s = _screen.Get())
            s->OnUpdateFinish(result);
    }

private:
    // Looked up again at each report, because an update spans many frames and the screen may be
    // destroyed between two of them. A null screen is accepted and drops the reports in the same
    // way.
    Engine::Ref<UpdateScreen> _screen;
};

bool IsBuild()
{
    return Tolva::AssetComponentConfig::AssetLoadMode == Tolva::AssetLoadMode::Build;
}

}

// For 45.678 the steps are 4567.8, then 4568, then "45.68"; the tie 0.125 goes to the even 12 and
// gives "0.12". NaN and infinities become "0", and so does -0.001, which first rounds to minus
// zero.
std::string ProgressNumberText(float percent)
{
    double value = percent;
    if (!std::isfinite(value))
        value = 0;
    // Two decimals with ties to even, as the default rounding of the floating-point unit does.
    double rounded = std::nearbyint(value * 100) / 100;
    if (rounded == 0)
        rounded = 0; // no "-0"
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, rounded);
    (void)error;
    return std::string(text, end);
}

Updater* Updater::Instance()
{
    return InstanceRef().Get();
}

void Updater::ResetStatics()
{
    InstanceRef() = nullptr;
    Runs().clear();
}

// The first updater stays. A later one, such as the copy in a reopened first scene, destroys its
// own object and must touch no member afterwards. It never reaches Init, so its OnDestroy returns
// early and leaves the live updater's runs alone.
void Updater::Awake()
{
    if (auto* live = Instance(); live && live != this) {
        Engine::Object::DestroyImmediate(gameObject());
        return;
    }
    Init();
}

void Updater::Init()
{
    if (!baseURL.ends_with('/'))
        baseURL += '/';
    Tolva::AssetComponentConfig::AssetLoadMode = mode;
    Tolva::AssetComponentConfig::BundleServerUrl = baseURL;
    Tolva::AssetComponentConfig::DefaultBundlePackageName = mainPackageName;
    if (!mainPackagePublicKey.empty())
        Tolva::ContentSignature::PackagePublicKeys[mainPackageName] = mainPackagePublicKey;
    Engine::Object::DontDestroyOnLoad(gameObject());
    InstanceRef() = this;
    _initialised = true;
}

void Updater::Update()
{
    if (_initialised)
        Tolva::AssetComponent::Update(Engine::Time::deltaTime());
}

void Updater::OnDestroy()
{
    if (!_initialised)
        return;
    // A copy: a stopped update may return, and leave the list, inside Stop.
    auto runs = Runs();
    for (auto const& run : runs)
        run->Stop();
    MessageBox::Dispose();
    if (Instance() == this)
        InstanceRef() = nullptr;
}

void Updater::OnNotification(std::string_view notification, Engine::NotificationArgs const& args)
{
    if (notification == "StartUpdate") {
        StartUpdate();
    } else if (notification == "ClearPackageForButton") {
        auto const* package = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        ClearPackageForButton(package ? *package : mainPackageName);
    }
}

void Updater::StartUpdate()
{
    auto* screen = Engine::Object::FindObjectOfType<UpdateScreen>();
    std::shared_ptr<IUpdater> listener = std::make_shared<ScreenListener>(screen);
    UpdatePackage(mainPackageName, std::move(listener), mainPackageCheckCRC, nullptr, mainPackageKey, gameScene);
}

void Updater::ClearPackageForButton(std::string const& bundlePackageName)
{
    ClearPackage(bundlePackageName);
}

void Updater::Quit()
{
    Engine::Application::Quit();
}

Tasks::Task<Updater::Record> Updater::CheckPackage(std::string bundlePackageName, bool checkCRC)
{
    Tolva::InsertionOrderedMap<std::string, bool> packages;
    packages.TryAdd(bundlePackageName, checkCRC);
    co_return co_await Tolva::AssetComponent::CheckAllBundlePackageUpdate(std::move(packages));
}

Tasks::Task<int32_t> Updater::GetLocalPackageVersion(std::string bundlePackageName, Record package)
{
    // Without a record a check is made just for the version numbers, so the CRC pass is left out.
    // The result is -1 when the record has no versions for this package.
    if (!package)
        package = co_await CheckPackage(bundlePackageName, false);
    auto versions = package->GetVersion(bundlePackageName);
    co_return versions ? (*versions)[0] : -1;
}

Tasks::Task<int32_t> Updater::GetRemotePackageVersion(std::string bundlePackageName, Record package)
{
    if (!package)
        package = co_await CheckPackage(bundlePackageName, false);
    auto versions = package->GetVersion(bundlePackageName);
    co_return versions ? (*versions)[1] : -1;
}

void Updater::UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC, Record package, std::string key, std::string nextScene)
{
    std::optional<std::string> secret;
    // An empty key turns into no key at all, and a null listener is replaced by a default
    // BaseUpdater, so the later steps can call the listener without testing it.
    if (!key.empty())
        secret = std::move(key);
    if (!updater)
        updater = std::make_shared<BaseUpdater>();
    auto run = std::make_shared<RunningUpdate>();
    // Listed before Run starts: if the coroutine finished at once, its erase would come before the
    // push and leave an ended run in the list. Adopt takes the task because no caller awaits it.
    Runs().push_back(run);
    Tasks::Adopt(Run(std::move(bundlePackageName), std::move(updater), checkCRC, std::move(package), std::move(secret), std::move(nextScene), std::move(run)));
}

void Updater::UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC, std::string key, std::string nextScene)
{
    UpdatePackage(std::move(bundlePackageName), std::move(updater), checkCRC, nullptr, std::move(key), std::move(nextScene));
}

void Updater::UpdatePackage(std::string bundlePackageName, bool checkCRC, Record package, std::string key, std::string nextScene,
    std::function<void(std::string const&)> onMessage, std::function<void(float)> onProgress, std::function<void(std::string const&)> onVersion,
    std::function<void(float)> onLoadSceneProgress, std::function<void()> onLoadSceneFinished, std::function<void(bool)> onUpdateFinished)
{
    auto listener = std::make_shared<BaseUpdater>(std::move(onMessage), std::move(onProgress), std::move(onVersion), std::move(onLoadSceneProgress),
        std::move(onLoadSceneFinished), std::move(onUpdateFinished));
    UpdatePackage(std::move(bundlePackageName), std::move(listener), checkCRC, std::move(package), std::move(key), std::move(nextScene));
}

void Updater::ShowError(std::shared_ptr<IUpdater> updater, std::string const& content)
{
    auto dialog = MessageBox::Show("错误", content, "返回", "退出");
    if (!dialog)
        return;
    // The update does not wait for this answer and may have ended while the dialog is still open.
    // The lambda therefore holds its own reference to the listener, which hears of the failure
    // only when the player goes back.
    dialog->onComplete = [updater](MessageBox::EventId id) {
        if (id == MessageBox::EventId::Ok)
            updater->OnUpdateFinish(false);
        else
            Quit();
    };
}

// The listener and the run come in as references, so the caller has to await this task while its
// own copies live, as RunSteps does. Exceptions not derived from std::exception pass through to
// Run.
Tasks::Task<bool> Updater::Download(Record package, std::shared_ptr<IUpdater> const& updater, RunningPtr const& run)
{
    std::string failure;
    try {
        co_await Tolva::AssetComponent::DownLoadUpdate(package);
    } catch (std::exception const& error) {
        failure = error.what();
    }
    // A failed download cancels its record (the reason is logged where it happened).
    if (!failure.empty())
        Engine::Debug::LogError("the download failed: " + failure);
    if (run->stopped)
        co_return false;
    // A record that was cancelled without an exception counts as a failure too, or Finish would
    // initialise a package that is only partly downloaded.
    if (!failure.empty() || package->Cancel) {
        ShowError(updater, kDownloadFailedText);
        co_return false;
    }
    co_return true;
}

// Copies the end signals first, because runs leave the list while this waits. The counter holds
// the full number before the first subscription: with two stopped runs it goes 2, 1, 0 and the
// last one completes the wait. The timer may complete it earlier, and whichever comes second is
// ignored by TrySetResult.
Tasks::Task<> Updater::WaitForStoppedUpdates()
{
    std::vector<Tasks::TaskCompletionSource<>> ending;
    for (auto const& run : Runs()) {
        if (run->stopped && !run->ended.IsCompleted())
            ending.push_back(run->ended);
    }
    if (ending.empty())
        co_return;
    Tasks::TaskCompletionSource<> done;
    auto left = std::make_shared<size_t>(ending.size());
    for (auto const& signal : ending) {
        signal.OnCompleted([done, left]() mutable {
            if (--*left == 0)
                done.TrySetResult();
        });
    }
    Tasks::MainThread::AddTimer(Tasks::MainThread::Now() + kStoppingWait, [done]() mutable { done.TrySetResult(); });
    co_await done;
}

Tasks::Task<> Updater::Run(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC, Record package, std::optional<std::string> key, std::string nextScene, RunningPtr run)
{
    // Kept instead of handled in place because co_await is not allowed inside a catch block, and
    // the clean-up below has to wait on both the normal and the failed path before the error is
    // passed on.
    std::exception_ptr error;
    try {
        co_await WaitForStoppedUpdates();
        if (!run->stopped)
            co_await RunSteps(std::move(bundlePackageName), std::move(updater), checkCRC, std::move(package), std::move(key), std::move(nextScene), run);
    } catch (...) {
        error = std::current_exception();
    }
    // A stopped update may still hold a cancelled record whose jobs are ending; it has ended only
    // once the record has settled.
    if (run->record && run->record->Cancel && !run->record->SettledSignal().IsCompleted())
        co_await run->record->SettledSignal();
    // The record and the list entry go before the end is signalled. An update waiting in
    // WaitForStoppedUpdates may continue from that signal, and it must not find this run still
    // holding the data directory.
    run->record = nullptr;
    std::erase(Runs(), run);
    run->ended.TrySetResult();
    if (error)
        std::rethrow_exception(error);
}

Tasks::Task<> Updater::RunSteps(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC, Record package, std::optional<std::string> key, std::string nextScene, RunningPtr run)
{
    MessageBox::Dispose();
    if (!package) {
        // Asked ahead of the check so that the player gets the text about another running update
        // instead of the general check failure. A caller that passes a record skips this test and
        // the check.
        if (IsBuild() && Tolva::DataDirectoryLock::HeldElsewhere(std::string(Tolva::AssetComponentConfig::HotfixPath.Get()))) {
            Engine::Debug::LogError("another update is running on " + std::string(Tolva::AssetComponentConfig::HotfixPath.Get()));
            ShowError(updater, kAnotherUpdateText);
            co_return;
        }
        std::string failure;
        try {
            package = co_await CheckPackage(bundlePackageName, checkCRC);
        } catch (std::exception const& error) {
            failure = error.what();
        }
        if (run->stopped) {
            // Destroyed during the check: the record it made goes, and with it the lock.
            if (package)
                package->CancelUpdate();
            co_return;
        }
        if (!package) {
            Engine::Debug::LogError("the update check failed: " + failure);
            ShowError(updater, kCheckFailedText);
            co_return;
        }
    }
    // From here Stop can reach the record and cancel it. Until now it could not, which is why the
    // branch above cancels a record that arrived after the stop.
    run->record = package;
    int32_t remote = co_await GetRemotePackageVersion(bundlePackageName, package);
    if (run->stopped)
        co_return;

    if (remote < 0 && IsBuild()) {
        ShowError(updater, "无法获取服务器信息");
        co_return;
    }
    if (remote < 0)
        Velmor::Core::Log::PrintWarning("非Build模式会忽略版本索引");
    // Outside Build mode a negative remote version is only a warning, so the line can read
    // "v1.2res-1".
    updater->OnVersion(Format("资源版本号: v{0}res{1}", { Engine::Application::version(), std::to_string(remote) }));

    if (package->NeedUpdate && IsBuild()) {
        updater->OnMessage("需要更新, 大小: " + Velmor::Core::Tools::GetDisplaySize(float(package->NeedUpdateSize)));
        auto text = Format("发现{0}个资源有更新，总计需要下载 {1}", { std::to_string(package->NeedDownLoadBundleCount), Velmor::Core::Tools::GetDisplaySize(float(package->NeedUpdateSize)) });
        auto dialog = MessageBox::Show("提示", text, "下载", "退出");
        if (!dialog)
            co_return;
        // The dialog gets a copy of the completion source, which shares its state with the run's.
        // Quit is called here and not after the await, because Stop also answers false and must
        // not close the application.
        dialog->onComplete = [choice = run->choice](MessageBox::EventId id) mutable {
            if (id == MessageBox::EventId::No) {
                choice.TrySetResult(false);
                Quit();
                return;
            }
            choice.TrySetResult(true);
        };
        if (!co_await run->choice || run->stopped)
            co_return;
        // The record stores this subscriber, so a shared pointer in the lambda would make the
        // record own itself and never be freed.
        std::weak_ptr<Tolva::UpdateBundleDataInfo> weakRecord = package;
        // For the record's life: it drops its subscribers itself when it ends or is cancelled.
        package->ProgressCallback.Subscribe([updater, weakRecord](float percent) {
            auto record = weakRecord.lock();
            double speed = record ? double(record->DownLoadSpeed()) : 0;
            // The callback's value runs to 100 while the bar takes a fraction: 45.678 shows
            // "45.68" and sets the bar to 0.45678.
            updater->OnMessage(Format("下载中...{0}/s, 进度：{1}%", { Velmor::Core::Tools::GetDisplaySize(float(speed)), ProgressNumberText(percent) }));
            updater->OnProgress(percent / 100);
        }).Release();
        if (!co_await Download(package, updater, run))
            co_return;
        co_await Finish(std::move(bundlePackageName), std::move(updater), std::move(key), std::move(nextScene), run);
        co_return;
    }

    // Every file matches but the server's version moved on: the manifests and the version log are
    // still replaced, or the next start would find the package behind again.
    if (IsBuild()) {
        // With local version 3 and remote version 4 the download runs without asking, since no
        // file differs. Equal versions go straight on to Finish.
        if (auto versions = package->GetVersion(bundlePackageName); versions && (*versions)[0] != (*versions)[1]) {
            if (!co_await Download(package, updater, run))
                co_return;
        }
    }
    co_await Finish(std::move(bundlePackageName), std::move(updater), std::move(key), std::move(nextScene), run);
}

Tasks::Task<> Updater::Finish(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, std::optional<std::string> key, std::string nextScene, RunningPtr run)
{
    // Also reached when nothing had to be downloaded, so the bar is filled here in every case.
    // Success is reported only after Initialize returns, and an exception from it goes to Run.
    // With an empty nextScene the update ends after that report.
    updater->OnProgress(1);
    updater->OnMessage("下载完成");
    co_await Tolva::AssetComponent::Initialize(bundlePackageName, key);
    if (run->stopped)
        co_return;
    updater->OnUpdateFinish(true);
    if (nextScene.empty())
        co_return;
    updater->OnMessage("加载场景");
    Velmor::Core::AssetMgr::LoadSceneAsync(
        nextScene, Engine::LoadSceneMode::Single, bundlePackageName,
        [updater, run](float progress) {
            if (!run->stopped)
                updater->OnLoadSceneProgress(progress);
        },
        [updater, run](Engine::AsyncOperation&) {
            if (!run->stopped)
                updater->OnLoadSceneFinish();
        });
}

void Updater::ClearPackage(std::string const& bundlePackageName)
{
    // The name is appended to the persistent data path and the result is deleted with all its
    // contents. An empty name or "." would mean that whole path, ".." its parent, a separator
    // could lead elsewhere, and a NUL could cut the name short in the system call.
    if (bundlePackageName.empty() || bundlePackageName == "." || bundlePackageName == ".."
        || bundlePackageName.find_first_of("/\\") != std::string::npos || bundlePackageName.find('\0') != std::string::npos) {
        Engine::Debug::LogError("ClearPackage: \"" + bundlePackageName + "\" is not a package name");
        return;
    }
    auto dialog = MessageBox::Show("提示", "确定要删除缓存吗", "确定", "取消");
    if (!dialog)
        return;
    dialog->onComplete = [bundlePackageName](MessageBox::EventId id) {
        if (id != MessageBox::EventId::Ok)
            return;
        auto directory = std::filesystem::path(Engine::Application::persistentDataPath()) / bundlePackageName;
        std::error_code error;
        if (std::filesystem::is_directory(directory, error))
            std::filesystem::remove_all(directory, error);
        if (error)
            Engine::Debug::LogError("ClearPackage: " + directory.string() + ": " + error.message());
    };
}
