#include "tests/content/update/update_fixture.h"

#include "platform/engine/debug.h"
#include "platform/engine/log_capture.h"
#include "platform/engine/log_handler.h"
#include "platform/tasks/delay.h"
#include "platform/tasks/main_thread.h"

#include <chrono>

namespace Tolva::Testing {
namespace {

using Engine::LogCapture;
using Engine::LogType;
using namespace std::chrono_literals;

// Calls `onMessage` with each message before passing it on, while it lives.
class LogHook final : public Engine::ILogHandler {
public:
    explicit LogHook(std::function<void(Engine::LogType, std::string const&)> onMessage)
        : _onMessage(std::move(onMessage))
        , _next(Engine::Debug::logger().logHandler)
    {
    }
    void LogFormat(Engine::LogType type, Engine::Object* context, std::string_view format, std::span<std::string const> args) override
    {
        _onMessage(type, Engine::FormatLogMessage(format, args));
        _next->LogFormat(type, context, format, args);
    }
    void LogException(Engine::ExceptionInfo const& exception, Engine::Object* context) override { _next->LogException(exception, context); }
    std::shared_ptr<Engine::ILogHandler> const& Next() const { return _next; }

private:
    std::function<void(Engine::LogType, std::string const&)> _onMessage;
    std::shared_ptr<Engine::ILogHandler> _next;
};

class DownLoadUpdate : public UpdateFixture {
protected:
    // Waits (running the main-thread queue) until the server has seen `count` requests; looks
    // every millisecond, so it returns long before requests held for a few hundred milliseconds end.
    void WaitForRequests(int count) const
    {
        while (server->TotalRequests() < count) {
            Tasks::MainThread::Drain();
            Tasks::MainThread::WaitForWork(std::chrono::milliseconds(1));
        }
    }
    static std::string Text(size_t size, char seed)
    {
        std::string text(size, seed);
        for (size_t i = 0; i < size; ++i)
            text[i] = char(seed + i % 251);
        return text;
    }
    std::string CrcLog(std::string const& package) const { return TestSupport::ReadFile(DataRoot() / package / "CRCLog.txt"); }
};

TEST_F(DownLoadUpdate, FilesThenManifestsThenTheVersionLog)
{
    std::vector<PackageFile> files = { { "a.ab", Text(3000, 'a') }, { "dir name\\file 1.ab", Text(100, 'b') }, { "界面\\深\\c.ab", "c" } };
    Publish("Main", files, 2);
    auto record = Check({ { "Main", false } });
    ASSERT_TRUE(record->NeedUpdate);

    std::vector<float> progress;
    int finished = 0;
    record->ProgressCallback.Add([&](float value) { progress.push_back(value); });
    record->DownLoadFinishCallback.Add([&] { ++finished; });
    LogCapture log;
    auto download = AssetComponent::DownLoadUpdate(record);
    EXPECT_EQ(AssetComponent::DownLoadAction().Size(), 1u); // the per-frame hook while it runs
    AssetComponent::Update(0.05f);
    Tasks::BlockOn(std::move(download));

    for (auto const& file : files)
        EXPECT_EQ(DeviceFile("Main", file.name), file.content) << file.name;
    // Each segment of a "\" name is escaped on its own.
    EXPECT_EQ(server->RequestCount("/Main/dir name/file 1.ab"), 1);
    EXPECT_EQ(server->RequestCount("/Main/界面/深/c.ab"), 1);
    for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        EXPECT_EQ(DeviceFile("Main", name), ManifestText("Main", name) + "\n");
    EXPECT_EQ(DeviceFile("Main", "VersionLogs.txt"), VersionLog(files, 2) + "\n");
    // The version log is written last: its modification time is the latest.
    auto versionTime = std::filesystem::last_write_time(DataRoot() / "Main/VersionLogs.txt");
    for (auto const& file : files)
        EXPECT_LE(std::filesystem::last_write_time(DataRoot() / "Main" / LocalName(file.name)), versionTime);

    auto crcLog = CrcLog("Main");
    for (auto const& file : files)
        EXPECT_NE(crcLog.find(file.name + "|" + std::to_string(Crc(file.content)) + "|" + record->UpdateTime + "\n"), std::string::npos) << crcLog;
    EXPECT_TRUE(record->FinishUpdate);
    EXPECT_EQ(record->FinishDownLoadBundleCount, 3);
    EXPECT_EQ(record->FinishUpdateSize, record->NeedUpdateSize);
    EXPECT_FLOAT_EQ(record->SmoothProgress, 100);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(AssetComponent::DownLoadAction().Empty());
    EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string> { "下载完成" });
    EXPECT_EQ(record->downLoadSpeedQueue.size(), 3u);

    // Everything is now recorded: a second check by either rule finds nothing.
    for (bool checkCrc : { false, true }) {
        auto again = Check({ { "Main", checkCrc } });
        EXPECT_FALSE(again->NeedUpdate);
        EXPECT_TRUE(NeededFiles(*again, "Main").empty());
        EXPECT_EQ(*again->PackageToVersion.Find("Main"), (std::array<int32_t, 2> { 2, 2 }));
    }
}

TEST_F(DownLoadUpdate, JobOrderAcrossPackages)
{
    // While the first jobs are held by the server, no other job starts: each finished job starts
    // one successor, and the queues are taken package by package.
    Publish("A", { { "a1.ab", "1" }, { "a2.ab", "2" } });
    Publish("B", { { "b1.ab", "3" }, { "b2.ab", "4" }, { "b3.ab", "5" } });
    auto record = Check({ { "A", false }, { "B", false } });
    for (auto path : { "/A/a1.ab", "/A/a2.ab", "/B/b1.ab" }) {
        TestSupport::Misbehaviour hold;
        hold.stall = 300ms;
        server->Misbehave(path, hold);
    }
    AssetComponentConfig::MaxDownLoadCount = 3;
    int before = server->TotalRequests();
    server->SetGate(3); // and none is answered before all three have arrived
    auto download = AssetComponent::DownLoadUpdate(record);
    WaitForRequests(before + 3);
    server->SetGate(0);
    EXPECT_EQ(server->RequestCount("/A/a1.ab"), 1);
    EXPECT_EQ(server->RequestCount("/A/a2.ab"), 1);
    EXPECT_EQ(server->RequestCount("/B/b1.ab"), 1);
    EXPECT_EQ(server->RequestCount("/B/b2.ab"), 0);
    EXPECT_EQ(server->RequestCount("/B/b3.ab"), 0);
    Tasks::BlockOn(std::move(download));
    EXPECT_EQ(server->MaxConcurrent(), 3u);
    EXPECT_EQ(record->FinishDownLoadBundleCount, 5);

    // More slots than files: only as many jobs as files start.
    Publish("C", { { "c1.ab", "6" }, { "c2.ab", "7" }, { "c3.ab", "8" } });
    AssetComponentConfig::MaxDownLoadCount = 8;
    auto third = Check({ { "C", false } });
    Download(third);
    EXPECT_TRUE(third->FinishUpdate);
    EXPECT_EQ(third->FinishDownLoadBundleCount, 3);
}

TEST_F(DownLoadUpdate, WriteBoundaryAndOriginPackages)
{
    std::vector<PackageFile> files = { { "at.ab", Text(2097152, 'x') }, { "over.ab", Text(2097153, 'y') } };
    Publish("Raw", files, 1, "origin", false);
    auto record = Check({ { "Raw", false } });
    EXPECT_EQ(*record->PackageToType.Find("Raw"), PackageType::Origin);
    Download(record);
    EXPECT_TRUE(record->FinishUpdate);
    for (auto const& file : files)
        EXPECT_EQ(DeviceFile("Raw", file.name), file.content);
    // An Origin package refreshes its version log only.
    EXPECT_EQ(server->RequestCount("/Raw/FileLogs.txt"), 0);
    EXPECT_FALSE(DeviceHas("Raw", "FileLogs.txt"));
    EXPECT_EQ(DeviceFile("Raw", "VersionLogs.txt"), VersionLog(files, 1, "origin") + "\n");
}

TEST_F(DownLoadUpdate, MisbehavingServer)
{
    std::string const content = Text(64 * 1024, 'm');
    struct Row {
        std::string what;
        TestSupport::Misbehaviour misbehaviour;
        bool once; // misbehave for the first request only
        size_t retries;
        bool succeeds;
        std::string retryPart;
    };
    TestSupport::Misbehaviour failTwice;
    failTwice.failFirst = 2;
    TestSupport::Misbehaviour notFound;
    notFound.failFirst = 100;
    notFound.failStatus = 404;
    TestSupport::Misbehaviour drop;
    drop.dropAfter = content.size() / 2;
    TestSupport::Misbehaviour flip;
    flip.flip = { 1000 };
    TestSupport::Misbehaviour stall;
    stall.stall = TestSupport::Misbehaviour::kUntilStop;
    stall.stallAfter = content.size() / 2;
    TestSupport::Misbehaviour shortLength;
    shortLength.contentLength = content.size() - 100;
    Row const rows[] = {
        { "fails twice", failTwice, false, 2, true, "500" },
        { "dropped halfway", drop, true, 1, true, "" },
        { "corrupted once", flip, true, 1, true, "CRC" },
        { "corrupted", flip, false, 3, false, "CRC" },
        { "stalled", stall, false, 3, false, "" },
        { "not found", notFound, false, 3, false, "404" },
        { "short Content-Length", shortLength, false, 3, false, "" },
    };
    DownloadBundleHelper::RequestOptions.stallTimeout = 100ms;
    int i = 0;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string package = "S" + std::to_string(i++);
        Publish(package, { { "ok.ab", "fine" }, { "f.ab", content } });
        auto record = Check({ { package, false } });
        std::string path = "/" + package + "/f.ab";
        server->Misbehave(path, row.misbehaviour);
        int cancelled = 0;
        record->ErrorCancelCallback.Add([&] { ++cancelled; });

        LogCapture log;
        // A retry message is logged just before the next attempt starts: there the server is
        // told to behave when it should misbehave once.
        auto hook = std::make_shared<LogHook>([&](LogType type, std::string const&) {
            if (row.once && type == LogType::Log)
                server->Behave(path);
        });
        Engine::Debug::logger().logHandler = hook;
        Download(record);
        Engine::Debug::logger().logHandler = hook->Next();

        auto retries = log.Lines(LogType::Log);
        std::string url = AssetComponentConfig::BundleServerUrl + package + "/f.ab";
        EXPECT_EQ(retries.size(), row.retries);
        for (auto const& retry : retries) {
            EXPECT_TRUE(retry.starts_with("下载Bundle失败 重试\n")) << retry;
            EXPECT_TRUE(retry.ends_with("\nURL：" + url)) << retry;
            EXPECT_NE(retry.find(row.retryPart), std::string::npos) << retry;
        }
        auto errors = log.Lines(LogType::Error);
        EXPECT_EQ(record->Cancel, !row.succeeds);
        EXPECT_EQ(cancelled, row.succeeds ? 0 : 1);
        if (row.succeeds) {
            EXPECT_EQ(DeviceFile(package, "ok.ab"), "fine");
            EXPECT_EQ(DeviceFile(package, "f.ab"), content);
            EXPECT_EQ(errors, std::vector<std::string> { "下载完成" });
        } else {
            EXPECT_FALSE(DeviceHas(package, "f.ab"));
            EXPECT_EQ(errors, std::vector<std::string> { "下载资源失败: " + url });
            EXPECT_EQ(CrcLog(package).find("f.ab"), std::string::npos);
            EXPECT_FALSE(DeviceHas(package, "VersionLogs.txt"));
        }
        server->Behave(path);
    }
}

TEST_F(DownLoadUpdate, CancelledByTheGame)
{
    Publish("Main", { { "a.ab", "a" }, { "b.ab", "b" }, { "c.ab", "c" } });
    auto record = Check({ { "Main", false } });
    for (auto path : { "/Main/a.ab", "/Main/b.ab", "/Main/c.ab" }) {
        TestSupport::Misbehaviour hold;
        hold.stall = 200ms;
        server->Misbehave(path, hold);
    }
    int cancelled = 0;
    int finished = 0;
    record->ErrorCancelCallback.Add([&] { ++cancelled; });
    record->DownLoadFinishCallback.Add([&] { ++finished; });
    int before = server->TotalRequests();
    server->SetGate(3);
    auto download = AssetComponent::DownLoadUpdate(record);
    WaitForRequests(before + 3);
    server->SetGate(0);
    record->CancelUpdate();
    // The download ends at once; the jobs in flight discard what they get.
    EXPECT_TRUE(download.IsCompleted());
    EXPECT_TRUE(AssetComponent::DownLoadAction().Empty());
    // Let the held requests finish (the server holds them 200 ms), so that nothing of this
    // download is still in flight when the test ends.
    Tasks::BlockOn(Tasks::Delay(600));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(DeviceHas("Main", "a.ab"));
    EXPECT_EQ(CrcLog("Main"), "\n");

    // A record cancelled before its download starts downloads nothing.
    auto again = Check({ { "Main", false } });
    again->CancelUpdate();
    int requests = server->TotalRequests();
    Download(again);
    EXPECT_EQ(server->TotalRequests(), requests);
}

TEST_F(DownLoadUpdate, AlwaysEnds)
{
    // Nothing to download: the manifests and version log are still refreshed.
    Publish("Main", { { "a.ab", "a" } });
    dir.Write("data/Main/a.ab", "a");
    dir.Write("data/Main/CRCLog.txt", "\na.ab|" + std::to_string(Crc("a")) + "|t\n");
    auto record = Check({ { "Main", false } });
    EXPECT_FALSE(record->NeedUpdate);
    Download(record);
    EXPECT_FALSE(record->Cancel);
    EXPECT_TRUE(DeviceHas("Main", "VersionLogs.txt"));

    // A write that fails (a directory where the file goes) cancels with the error.
    Publish("W", { { "x.ab", "x" }, { "y.ab", "y" } });
    std::filesystem::create_directories(DataRoot() / "W/x.ab");
    auto failing = Check({ { "W", false } });
    LogCapture log;
    Download(failing);
    EXPECT_TRUE(failing->Cancel);
    EXPECT_TRUE(log.Contains("x.ab"));
    EXPECT_FALSE(DeviceHas("W", "VersionLogs.txt"));

    // A name refused at download time (a record not made by the check).
    auto handMade = std::make_shared<UpdateBundleDataInfo>();
    handMade->PackageNeedUpdateBundlesInfos["Main"]["..\\escape.ab"] = 1;
    handMade->NeedDownLoadBundleCount = 1;
    handMade->NeedUpdateSize = 1;
    Download(handMade);
    EXPECT_TRUE(handMade->Cancel);
    EXPECT_FALSE(std::filesystem::exists(DataRoot() / "escape.ab"));

    // A manifest missing on the server.
    Publish("NoManifest", { { "m.ab", "m" } }, 1, "false", false);
    auto manifestless = Check({ { "NoManifest", false } });
    LogCapture manifestLog;
    Download(manifestless);
    EXPECT_TRUE(manifestless->Cancel);
    EXPECT_TRUE(manifestLog.Contains("获取Log表失败, PackageName: NoManifest"));
    EXPECT_EQ(DeviceFile("NoManifest", "m.ab"), "m"); // files written before stay, recorded
    EXPECT_NE(CrcLog("NoManifest").find("m.ab|"), std::string::npos);
    EXPECT_FALSE(DeviceHas("NoManifest", "VersionLogs.txt"));

    // Outside the Build mode nothing happens.
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
    LogCapture modeLog;
    Download(std::make_shared<UpdateBundleDataInfo>());
    EXPECT_EQ(modeLog.Lines(LogType::Error), std::vector<std::string> { "AssetLoadMode != AssetLoadMode.Build 不需要更新" });
}

}
}

namespace Tolva::Testing {
namespace {

class DownloadBundleHelperTest : public UpdateFixture {
};

TEST_F(DownloadBundleHelperTest, AttemptsAndTheirMessages)
{
    struct Row {
        int32_t attempts;
        int failFirst;
        bool received;
        size_t retries;
        int requests;
    };
    Row const rows[] = {
        { 3, 2, true, 2, 3 },  // fails twice then succeeds: two retry messages, no error
        { 3, 3, false, 3, 3 },
        { 1, 0, true, 0, 1 },
        { 0, 0, false, 0, 0 }, // no attempt at all: the error at once, no request
    };
    int i = 0;
    for (auto const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.attempts << " attempts, " << row.failFirst << " failures");
        // A file per row: the server counts failures from the first request for a path.
        std::string path = "/Main/a" + std::to_string(i++) + ".ab";
        dir.Write("server" + path, "bytes");
        std::string url = server->Url(path);
        AssetComponentConfig::ReDownLoadCount = row.attempts;
        TestSupport::Misbehaviour fail;
        fail.failFirst = row.failFirst;
        server->Misbehave(path, fail);
        LogCapture log;
        auto bytes = Tasks::BlockOn(DownloadBundleHelper::DownloadDataByUrl(url));
        EXPECT_EQ(bytes.has_value(), row.received);
        if (bytes) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "bytes");
        }
        EXPECT_EQ(log.Lines(LogType::Log).size(), row.retries);
        EXPECT_EQ(log.Lines(LogType::Error), row.received ? std::vector<std::string> {} : std::vector<std::string> { "下载资源失败: " + url });
        EXPECT_EQ(server->RequestCount(path), row.requests);
    }
}

}
}
