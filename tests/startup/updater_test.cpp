/*
 * Runs the updater end to end inside the test process: real bundles are packed, served by a test
 * server, downloaded into the temporary data directory and checked there. Publish creates the
 * server, so it has to run before a test asks for the server's URL. UpdatePackage leaves work for
 * later frames, so the tests step the engine with FramesUntil until a dialog or an event appears,
 * then click the dialog's buttons to move the update on. Heard turns the callbacks into strings,
 * which lets the tests compare both presence and order.
 */
#include "tests/startup/startup_fixture.h"

#include "startup/base_updater.h"

#include "boot/init_velmor.h"
#include "content/pack/pack_run.h"
#include "content/runtime/asset_component_config.h"
#include "content/update/data_directory_lock.h"
#include "platform/engine/settings/player_prefs.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/main_thread.h"
#include "tests/support/test_server.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace StartupTest {
namespace {

using Velmor::Widgets::IsVisible;

// Publish packs the scene under this path and the tests pass the same path to UpdatePackage; the
// two have to match for the scene to open.
constexpr char kGameScene[] = "Assets/HotUpdateResources/Scene/Game.scene";

// What a listener heard, in order, as "Kind:value" entries.
struct Heard {
    std::vector<std::string> events;
    // The callbacks keep a plain pointer to this object, so a Heard must stay in place for as long
    // as an update can still call its listener. Scene progress is recorded without its value,
    // while the other values become part of the entry.
    std::shared_ptr<BaseUpdater> Listener()
    {
        auto* self = this;
        return std::make_shared<BaseUpdater>(
            [self](std::string const& msg) { self->events.push_back("Message:" + msg); },
            [self](float p) { self->events.push_back("Progress:" + ProgressNumberText(p)); },
            [self](std::string const& ver) { self->events.push_back("Version:" + ver); },
            [self](float) { self->events.push_back("SceneProgress"); },
            [self] { self->events.push_back("SceneFinish"); },
            [self](bool result) { self->events.push_back(std::string("UpdateFinish:") + (result ? "true" : "false")); });
    }
    // Matches the whole entry, value included: "UpdateFinish:true" is not found when the update
    // ended with false.
    bool Has(std::string const& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

class UpdaterTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Engine::Application::SetVersion("1.0");
        // The folder of bundles shipped with the application is left empty, so whatever the
        // package needs has to come from the server.
        Tolva::AssetComponentConfig::LocalBundlePath = (dir / "shipped").string();
        std::filesystem::create_directories(dir / "shipped");
        std::filesystem::create_directories(dir / "server");
    }
    void TearDown() override
    {
        // Tests that never publish have no server. Where there is one, it stops before the base
        // class resets the process.
        if (server)
            server->Stop();
        Fixture::TearDown();
    }

    // Packs a package "Main" of a game scene and `files` text assets into the server folder.
    void Publish(int version, int files = 3, size_t size = 512 * 1024)
    {
        nlohmann::json bundles = nlohmann::json::array();
        dir.Write("source/Game.scene", R"({"objects":[{"id":1,"name":"GameRoot","active":true,"components":[]}]})");
        bundles.push_back({ { "file", "scene.ab" }, { "record", "file" }, { "assets", { { { "path", kGameScene }, { "source", "Game.scene" }, { "type", "scene" } } } } });
        for (int i = 0; i < files; ++i) {
            auto name = "t" + std::to_string(i) + ".txt";
            // The fill letter depends on file and version, so a new version has new content: for
            // version 3 the files t0, t1 and t2 hold 'd', 'e' and 'f'.
            dir.Write("source/" + name, std::string(size, char('a' + i + version)));
            bundles.push_back({ { "file", "text" + std::to_string(i) + ".ab" }, { "record", "file" },
                { "assets", { { { "path", "Assets/HotUpdateResources/TextAsset/" + name }, { "source", name }, { "type", "text" } } } } });
        }
        nlohmann::json pack { { "package", "Main" }, { "version", version }, { "buildTime", "2026-01-01 00:00:00" }, { "bundles", bundles } };
        dir.Write("Main.pack.json", pack.dump());
        Tolva::Pack::PackRequest request { dir / "source", dir / "Main.pack.json", dir / "server", {}, std::nullopt };
        auto outcome = Tolva::Pack::RunPack(request);
        ASSERT_TRUE(outcome) << outcome.GetError().message;
        // A second call keeps the running server, and with it the URL handed to the updater, and
        // only packs again into the folder being served.
        if (!server)
            server = std::make_unique<TestSupport::TestServer>(dir / "server");
    }

    Updater* MakeUpdater(std::string baseUrl, Tolva::AssetLoadMode mode = Tolva::AssetLoadMode::Build)
    {
        auto* object = Engine::SceneObject::Create("Updater");
        // Adding the component to an active object would start the updater before baseURL and mode
        // are set, and it pushes both into the content settings when it starts.
        object->SetActive(false);
        auto* updater = object->AddComponent<Updater>();
        updater->baseURL = std::move(baseUrl);
        updater->mode = mode;
        object->SetActive(true);
        return updater;
    }

    // Steps frames until `done` or `limit` frames have passed, waiting for background work between.
    template<typename F>
    bool FramesUntil(F done, int limit = 2000)
    {
        // The condition is tested before each frame, so nothing is stepped when it already holds.
        // With the default limit the waits add up to about 2000 x 5 ms = 10 seconds before the
        // helper gives up.
        for (int i = 0; i < limit && !done(); ++i) {
            Tasks::MainThread::WaitForWork(std::chrono::milliseconds(5));
            Engine::Runtime::Step(1.f / 30);
        }
        // Asked once more, so that a condition met by the very last frame still counts.
        return done();
    }

    // Dialogs stay in the list after they are hidden, so a filled list does not mean that a
    // question is open. Returns null when none is visible.
    static std::shared_ptr<MessageBox> ShownDialog()
    {
        for (auto const& dialog : MessageBox::Dialogs()) {
            if (dialog->visible())
                return dialog;
        }
        return nullptr;
    }
    // Joins title, content, confirm text and refuse text with '|', so one comparison covers the
    // whole dialog.
    static std::string Texts(MessageBox const& dialog)
    {
        using Velmor::Widgets::GetText;
        return GetText(dialog.title()) + "|" + GetText(dialog.content()) + "|" + GetText(dialog.okText()) + "|" + GetText(dialog.noText());
    }

    std::unique_ptr<TestSupport::TestServer> server;
};

TEST(UpdaterTexts, ProgressNumbers)
{
    // At most two decimals, rounded, without trailing zeros: 45.678 becomes 45.68, while 12.5 does
    // not become 12.50.
    EXPECT_EQ(ProgressNumberText(45.678f), "45.68");
    EXPECT_EQ(ProgressNumberText(100), "100");
    EXPECT_EQ(ProgressNumberText(0), "0");
    EXPECT_EQ(ProgressNumberText(12.5f), "12.5");
}

TEST_F(UpdaterTest, CreationPushesTheSettingsAndASecondUpdaterDestroysItself)
{
    // One URL lacks the final slash and one has it: the slash is added once and never doubled.
    for (auto [url, expected] : { std::pair { "http://127.0.0.1:9/DLC", "http://127.0.0.1:9/DLC/" }, std::pair { "http://h/x/", "http://h/x/" } }) {
        // The updater of the previous case has to go first, because a second one destroys itself
        // while another is alive.
        Velmor::ProcessState::ResetAll();
        auto* updater = MakeUpdater(url, Tolva::AssetLoadMode::Local);
        EXPECT_EQ(Tolva::AssetComponentConfig::BundleServerUrl, expected);
        EXPECT_EQ(Tolva::AssetComponentConfig::AssetLoadMode, Tolva::AssetLoadMode::Local);
        EXPECT_EQ(Tolva::AssetComponentConfig::DefaultBundlePackageName, "Main");
        EXPECT_EQ(Updater::Instance(), updater);
    }
    // A second updater arrives with a scene opened again (the way a first scene comes back).
    auto* first = Updater::Instance();
    // Loaded additively, so the first updater's object stays while the second one starts.
    auto opened = Engine::SceneManager::LoadSceneFromText(R"({"objects":[{"id":1,"name":"Second","components":[{"id":2,"type":"Updater","fields":{"baseURL":"http://other/"}}]}]})",
        "again.scene", Engine::LoadSceneMode::Additive);
    ASSERT_TRUE(opened) << opened.GetError().message;
    // The whole object is gone, not just its component, and without a frame being stepped. The URL
    // checked below is still the one of the last case above, so the second updater did not push
    // its own before leaving.
    EXPECT_EQ(Engine::SceneObject::Find("Second"), nullptr);
    EXPECT_EQ(Updater::Instance(), first);
    EXPECT_EQ(Tolva::AssetComponentConfig::BundleServerUrl, "http://h/x/");
}

TEST_F(UpdaterTest, UnreachableServerInBuildModeShowsTheErrorDialog)
{
    // Starting and stopping a server gives a well-formed local URL at which nothing answers any
    // more.
    TestSupport::TestServer stopped(dir / "server");
    auto url = stopped.Url("/");
    stopped.Stop();
    MakeUpdater(url);

    // The update screen's start button shows again after "返回".
    auto* screenObject = Engine::SceneObject::Create("UpdateScreen");
    auto* screen = screenObject->AddComponent<UpdateScreen>();
    auto* start = Widget<Engine::UI::Button>("Start");
    auto* bar = Widget<Engine::UI::Slider>("Progress");
    screen->buttonStart = start;
    screen->progressBar = bar;
    // Called by hand once the widgets are assigned, because it is what hides the start button that
    // the test expects to see again later.
    screen->OnStart();
    ASSERT_FALSE(IsVisible(start));

    Heard heard;
    auto listener = heard.Listener();
    // Only messages and the finish are passed on; the four empty callbacks lie between them. The
    // version is therefore not recorded, and the exact list compared below holds the finish alone.
    // The finish goes to the screen as well, which brings back the start button.
    auto forward = std::make_shared<BaseUpdater>(
        [&](std::string const& m) { listener->OnMessage(m); }, nullptr, nullptr, nullptr, nullptr,
        [&](bool r) { listener->OnUpdateFinish(r); screen->OnUpdateFinish(r); });
    Updater::UpdatePackage("Main", forward, true, "", kGameScene);
    ASSERT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; }));
    auto dialog = ShownDialog();
    EXPECT_EQ(Texts(*dialog), "错误|无法获取服务器信息|返回|退出");
    Velmor::Widgets::Click(dialog->okButton());
    EXPECT_TRUE(dialog->isOk());
    EXPECT_FALSE(dialog->visible());
    // Checked without stepping a frame: the click itself delivers the result to the listener.
    EXPECT_EQ(heard.events, std::vector<std::string> { "UpdateFinish:false" });
    EXPECT_TRUE(IsVisible(start));
    EXPECT_FALSE(IsVisible(bar));

    // A new attempt closes what is left and asks again; "退出" quits.
    Updater::UpdatePackage("Main", forward, true, "", kGameScene);
    ASSERT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; }));
    Velmor::Widgets::Click(ShownDialog()->noButton());
    EXPECT_TRUE(Engine::Application::quitRequested());
}

TEST_F(UpdaterTest, DownloadAsksShowsProgressInitialisesAndOpensTheScene)
{
    Publish(3, 3, 512 * 1024);
    MakeUpdater(server->Url("/"));
    Heard heard;
    Updater::UpdatePackage("Main", heard.Listener(), true, "", kGameScene);
    ASSERT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; }));
    auto dialog = ShownDialog();
    // Three text bundles of half a MiB each, plus the scene bundle.
    auto content = Velmor::Widgets::GetText(dialog->content());
    // The three texts make 3 x 524288 = 1572864 bytes, which is 1.5 x 1048576. The scene bundle
    // raises the count to 4 but is too small to show in two decimals.
    EXPECT_EQ(content, "发现4个资源有更新，总计需要下载 1.50MB");
    EXPECT_EQ(Velmor::Widgets::GetText(dialog->title()), "提示");
    EXPECT_EQ(Velmor::Widgets::GetText(dialog->okText()), "下载");
    EXPECT_EQ(Velmor::Widgets::GetText(dialog->noText()), "退出");
    // Put together from the application version 1.0 of SetUp and the package version 3 published
    // above.
    EXPECT_EQ(heard.events.at(0), "Version:资源版本号: v1.0res3");
    EXPECT_TRUE(heard.events.at(1).starts_with("Message:需要更新, 大小: 1.5")) << heard.events.at(1);

    Velmor::Widgets::Click(dialog->okButton());
    ASSERT_TRUE(FramesUntil([&] { return heard.Has("SceneFinish"); }));
    EXPECT_TRUE(log->Contains("成功进入热更场景") == false); // the listener here is no update screen

    // Progress lines come before "下载完成", then initialising, the finish and the scene.
    auto at = [&](std::string const& event) { return std::find(heard.events.begin(), heard.events.end(), event) - heard.events.begin(); };
    bool sawProgress = false;
    // Speed and percentage differ from run to run, so only the fixed parts of a progress line are
    // looked for.
    for (auto const& event : heard.events)
        sawProgress |= event.starts_with("Message:下载中...") && event.find("/s, 进度：") != std::string::npos;
    EXPECT_TRUE(sawProgress);
    // A missing event gets the position past the end. On the left side that fails the comparison,
    // and each right side is the left side of the next line, up to "SceneFinish", which the wait
    // above has already seen.
    EXPECT_LT(at("Progress:1"), at("Message:下载完成"));
    EXPECT_LT(at("Message:下载完成"), at("UpdateFinish:true"));
    EXPECT_LT(at("UpdateFinish:true"), at("Message:加载场景"));
    EXPECT_LT(at("Message:加载场景"), at("SceneFinish"));
    EXPECT_NE(Engine::SceneObject::Find("GameRoot"), nullptr);

    // The second start finds everything current: no dialog, no download.
    int requests = server->TotalRequests();
    Heard again;
    Updater::UpdatePackage("Main", again.Listener(), true, "", "");
    ASSERT_TRUE(FramesUntil([&] { return again.Has("UpdateFinish:true"); }));
    EXPECT_EQ(ShownDialog(), nullptr);
    EXPECT_EQ(server->TotalRequests(), requests + 1); // the version log only
    EXPECT_FALSE(again.Has("Message:加载场景"));
}

TEST_F(UpdaterTest, AFailedCheckShowsTheErrorDialog)
{
    Publish(1, 1, 1000);
    MakeUpdater(server->Url("/"));
    // Runs one update that has to fail during the check. The exact event list shows that it ended
    // before a version was reported. Clicking the confirm button hides the dialog, so the next
    // attempt cannot mistake it for its own.
    auto attempt = [&](char const* expected) {
        Heard heard;
        Updater::UpdatePackage("Main", heard.Listener(), true, "", "");
        EXPECT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; })) << expected;
        if (auto dialog = ShownDialog()) {
            EXPECT_EQ(Texts(*dialog), std::string("错误|") + expected + "|返回|退出");
            Velmor::Widgets::Click(dialog->okButton());
        }
        EXPECT_EQ(heard.events, std::vector<std::string> { "UpdateFinish:false" }) << expected;
    };
    {
        // Another update (this one's own lock works as another process's does).
        auto held = Tolva::DataDirectoryLock::Acquire(dir.Path());
        ASSERT_TRUE(held);
        attempt(Updater::kAnotherUpdateText);
    }
    // A data directory that cannot be made.
    auto blocked = dir.Write("blocked", "a file where the data directory should be");
    // The parent of this path is a regular file, so creating the directory fails whatever rights
    // the test runs with.
    Tolva::AssetComponentConfig::HotfixPath = (blocked / "device").string();
    attempt(Updater::kCheckFailedText);
    EXPECT_TRUE(log->Contains("the update check failed"));

    // Once the way is clear the same updater downloads.
    Tolva::AssetComponentConfig::HotfixPath = dir.Path().string();
    Heard heard;
    Updater::UpdatePackage("Main", heard.Listener(), true, "", "");
    ASSERT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; }));
    // The title tells the two dialogs apart: this one asks about a download, while an error would
    // carry "错误".
    EXPECT_EQ(Velmor::Widgets::GetText(ShownDialog()->title()), "提示");
}

TEST_F(UpdaterTest, AFailedDownloadShowsTheErrorDialogAndNeverReportsSuccess)
{
    Publish(1, 2, 256 * 1024);
    MakeUpdater(server->Url("/"));
    Heard heard;
    Updater::UpdatePackage("Main", heard.Listener(), true, "", kGameScene);
    ASSERT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; }));
    // A file-size limit fails the downloads' writes as a full disk does.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit
    // returns an error that the download code can handle.
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 64 KiB is less than one 256 KiB bundle, so a write fails partway through the file. Only the
    // soft limit is lowered, so it can be raised again without special rights.
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Velmor::Widgets::Click(ShownDialog()->okButton());
    // The result is kept and asserted later, because a failing ASSERT returns at once and would
    // leave the limit and the signal setting changed for the rest of the process.
    bool shown = FramesUntil([] { auto dialog = ShownDialog(); return dialog && Velmor::Widgets::GetText(dialog->title()) == "错误"; });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Texts(*ShownDialog()), std::string("错误|") + Updater::kDownloadFailedText + "|返回|退出");
    EXPECT_FALSE(heard.Has("Message:下载完成"));
    EXPECT_FALSE(heard.Has("UpdateFinish:true"));
    Velmor::Widgets::Click(ShownDialog()->okButton());
    EXPECT_TRUE(heard.Has("UpdateFinish:false"));
    EXPECT_EQ(Engine::SceneObject::Find("GameRoot"), nullptr);
}

// A hot reload tears the first scene down while its update downloads; the next boot's updater
// must wait for that update to stop, not fail on its lock, and end on the whole new version.
TEST_F(UpdaterTest, AnUpdaterDestroyedMidDownloadStopsItsUpdateAndTheNextOneEndsOnTheNewVersion)
{
    Publish(2, 3, 512 * 1024);
    // The bundles come slowly, so the destruction lands in the middle of them.
    std::vector<std::string> bundles;
    // Turns each packed bundle into its request path: a slash followed by the path relative to the
    // served folder.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dir / "server")) {
        if (entry.path().extension() == ".ab")
            bundles.push_back("/" + std::filesystem::relative(entry.path(), dir / "server").generic_string());
    }
    // Three text bundles and the scene bundle; a wrong count would leave some of them at full
    // speed.
    ASSERT_EQ(bundles.size(), 4u);
    for (auto const& path : bundles) {
        // At 8 KiB every 10 ms a bundle of 512 KiB takes 64 pieces, about 0.64 seconds, which
        // leaves time to interrupt it.
        TestSupport::Misbehaviour slow;
        slow.trickle = std::chrono::milliseconds(10);
        slow.trickleBytes = 8 * 1024;
        server->Misbehave(path, slow);
    }

    // The first scene carries the updater, as a game's does; a hot reload opens it again.
    Engine::SceneManager::SetBuildList({ "First.scene" });
    Engine::SceneManager::SetBuildSceneText("First.scene",
        R"({"objects":[{"id":1,"name":"Updater","active":true,"components":[{"id":2,"type":"Updater","fields":{"baseURL":")" + server->Url("/") + R"(","mode":2}}]}]})");
    auto opened = Engine::SceneManager::LoadScene(0);
    ASSERT_TRUE(opened) << opened.GetError().message;
    auto* first = Updater::Instance();
    ASSERT_NE(first, nullptr);
    // Becomes empty when the updater is destroyed, which the plain pointer above cannot show.
    Engine::Ref<Updater> firstRef(first);
    Heard old;
    Updater::UpdatePackage("Main", old.Listener(), true, "", kGameScene);
    ASSERT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; }));
    Velmor::Widgets::Click(ShownDialog()->okButton());
    // 200 KiB of roughly 1536 KiB have been sent: the download has surely begun and is far from
    // complete.
    ASSERT_TRUE(FramesUntil([&] { return server->BodyBytesSent() > 200 * 1024; }));
    ASSERT_FALSE(old.Has("Message:下载完成"));
    InitVelmor::HotReload();
    EXPECT_FALSE(firstRef);
    // Taken right after the reload, as the mark that shows later whether the stopped update still
    // calls its listener.
    size_t heardBefore = old.events.size();

    // What the stopped update leaves under a final name is whole: a file of the server, byte for byte.
    auto package = dir.Path() / "Main";
    // Compares each finished bundle on the device with the file of the same relative path on the
    // server. Partial downloads are skipped by their name prefix. It runs once before the second
    // download is confirmed and once after it has ended.
    auto checkFinalFiles = [&] {
        for (auto const& entry : std::filesystem::recursive_directory_iterator(package)) {
            auto name = entry.path().filename().string();
            if (!entry.is_regular_file() || name.starts_with(".velmor-dl-") || entry.path().extension() != ".ab")
                continue;
            auto served = dir / "server" / "Main" / std::filesystem::relative(entry.path(), package);
            EXPECT_EQ(TestSupport::ReadFile(entry.path()), TestSupport::ReadFile(served)) << entry.path();
        }
    };

    // Back to full speed, so the second update is not held up.
    for (auto const& path : bundles)
        server->Behave(path);
    // No updater is created by hand here: the reload opened the first scene again, and that scene
    // brought its own.
    ASSERT_NE(Updater::Instance(), nullptr);
    Heard heard;
    Updater::UpdatePackage("Main", heard.Listener(), true, "", kGameScene);
    ASSERT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; }));
    // Reaching the download question means the second update got past the lock held by the first.
    EXPECT_EQ(Velmor::Widgets::GetText(ShownDialog()->title()), "提示") << Texts(*ShownDialog());
    checkFinalFiles();
    Velmor::Widgets::Click(ShownDialog()->okButton());
    ASSERT_TRUE(FramesUntil([&] { return heard.Has("SceneFinish"); }));

    EXPECT_TRUE(heard.Has("Version:资源版本号: v1.0res2"));
    EXPECT_TRUE(heard.Has("UpdateFinish:true"));
    // The stopped update heard nothing more and opened nothing.
    EXPECT_EQ(old.events.size(), heardBefore);
    // The condition is never true, so this simply runs ten frames and gives a late callback the
    // chance to show itself.
    FramesUntil([] { return false; }, 10);
    EXPECT_EQ(old.events.size(), heardBefore);
    EXPECT_FALSE(log->Contains("another update is running"));
    // The runtime reports the end of a download on the error channel; nothing else may be there.
    auto errors = log->Lines(Engine::LogType::Error);
    std::erase(errors, "下载完成");
    EXPECT_EQ(errors, std::vector<std::string> {});
    EXPECT_EQ(log->Lines(Engine::LogType::Exception), std::vector<std::string> {});
    EXPECT_NE(Engine::SceneObject::Find("GameRoot"), nullptr);
    checkFinalFiles();
    // The bytes the first update received were kept: the second asked only for the rest of some file.
    bool resumed = false;
    // One bundle is enough, since how far each had come when the reload struck depends on timing.
    for (auto const& path : bundles)
        resumed |= !server->LastRange(path).empty();
    EXPECT_TRUE(resumed);
    // Once the update is complete, no partial file may remain beside the finished ones.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(package))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".velmor-dl-")) << entry.path();
    EXPECT_EQ(Tasks::BlockOn(Updater::GetLocalPackageVersion("Main", nullptr)), 2);
}

TEST_F(UpdaterTest, ANewServerVersionWithMatchingFilesStillReplacesTheLogs)
{
    Publish(1, 1, 1000);
    MakeUpdater(server->Url("/"));
    Heard first;
    Updater::UpdatePackage("Main", first.Listener(), false, "", "");
    ASSERT_TRUE(FramesUntil([] { return ShownDialog() != nullptr; }));
    Velmor::Widgets::Click(ShownDialog()->okButton());
    ASSERT_TRUE(FramesUntil([&] { return first.Has("UpdateFinish:true"); }));

    // Same files, version 2: only the logs move on, without a question.
    auto versionLog = TestSupport::ReadFile(dir / "server/Main/VersionLogs.txt");
    // The version lies between the first two '|' of the log. Replacing just that field turns
    // "x|1|y" into "x|2|y" and leaves the file entries as they were.
    auto bar = versionLog.find('|');
    auto bar2 = versionLog.find('|', bar + 1);
    dir.Write("server/Main/VersionLogs.txt", versionLog.substr(0, bar + 1) + "2" + versionLog.substr(bar2));
    Heard second;
    Updater::UpdatePackage("Main", second.Listener(), false, "", "");
    ASSERT_TRUE(FramesUntil([&] { return second.Has("UpdateFinish:true"); }));
    // With nothing to download there is no question, yet the update still finishes with success.
    EXPECT_EQ(ShownDialog(), nullptr);
    auto device = TestSupport::ReadFile(dir / "Main/VersionLogs.txt");
    // Only the first line, the one with the version, is compared. The expected text is rebuilt
    // from the server's original up to its line break.
    EXPECT_EQ(device.substr(0, device.find('\n')), versionLog.substr(0, bar + 1) + "2" + versionLog.substr(bar2, versionLog.find('\n') - bar2));
}

TEST_F(UpdaterTest, OutsideBuildModeTheVersionIndexIsIgnored)
{
    MakeUpdater("http://127.0.0.1:9/", Tolva::AssetLoadMode::Develop);
    Heard heard;
    Updater::UpdatePackage("Main", heard.Listener(), true, "", "");
    ASSERT_TRUE(FramesUntil([&] { return heard.Has("UpdateFinish:true"); }));
    EXPECT_TRUE(log->Contains("非Build模式会忽略版本索引"));
    // No version index was read in this mode, so the number shown is -1.
    EXPECT_EQ(heard.events.at(0), "Version:资源版本号: v1.0res-1");
    EXPECT_FALSE(heard.Has("Message:加载场景"));
    EXPECT_EQ(ShownDialog(), nullptr);
}

TEST_F(UpdaterTest, ClearPackageAsksBeforeDeleting)
{
    struct Case {
        char const* name;
        bool makeDirectory;
        bool confirm;
        bool remains;
    } const cases[] = {
        { "cancelled", true, false, true },
        { "confirmed", true, true, false },
        { "confirmed without a directory", false, true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cancelled case leaves its directory behind, which would spoil the case that needs
        // none.
        std::filesystem::remove_all(dir / "Main");
        if (c.makeDirectory)
            dir.Write("Main/bundle.ab", "x");
        Updater::ClearPackage("Main");
        auto dialog = ShownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Texts(*dialog), "提示|确定要删除缓存吗|确定|取消");
        Velmor::Widgets::Click(c.confirm ? dialog->okButton() : dialog->noButton());
        // In the last case there was nothing to delete, so this mainly shows that confirming
        // without a directory does no harm.
        EXPECT_EQ(std::filesystem::exists(dir / "Main/bundle.ab"), c.remains && c.makeDirectory);
    }
    // A name that leaves the data directory is refused without a question.
    Updater::ClearPackage("../outside");
    EXPECT_EQ(ShownDialog(), nullptr);
}

TEST_F(UpdaterTest, DialogsAreReusedAndDisposed)
{
    auto first = MessageBox::Show("a", "b", "c", "d");
    ASSERT_NE(first, nullptr);
    int calls = 0;
    // Refusing adds 1 and any other answer 100, so a total of 1 means exactly one refusal; a
    // second call would make it 2 or 101.
    first->onComplete = [&calls](MessageBox::EventId id) { calls += id == MessageBox::EventId::No ? 1 : 100; };
    Velmor::Widgets::Click(first->noButton());
    Velmor::Widgets::Click(first->noButton()); // hidden: nothing more
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(first->isOk());
    auto second = MessageBox::Show("e", "f", "g", "h");
    // The first dialog is hidden by now, so it is filled with new texts and used again.
    EXPECT_EQ(second, first);
    EXPECT_EQ(Texts(*second), "e|f|g|h");
    auto third = MessageBox::Show("i", "j", "k", "l");
    // The second dialog is still open, so the third call needs a new one, which makes two in the
    // list.
    EXPECT_NE(third, first);
    EXPECT_EQ(MessageBox::Dialogs().size(), 2u);
    MessageBox::Dispose();
    EXPECT_TRUE(MessageBox::Dialogs().empty());
    // The test's own pointer keeps the dialog alive after Dispose, but its scene object is gone.
    EXPECT_EQ(first->gameObject(), nullptr);
}

}
}
