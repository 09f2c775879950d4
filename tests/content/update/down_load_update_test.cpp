#include "tests/content/update/update_fixture.h"

#include "content/update/data_directory_lock.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/log/log_handler.h"
#include "platform/tasks/delay.h"
#include "platform/tasks/main_thread.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>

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
    auto onProgress = record->ProgressCallback.Subscribe([&](float value) { progress.push_back(value); });
    auto onFinish = record->DownLoadFinishCallback.Subscribe([&] { ++finished; });
    LogCapture log;
    auto download = AssetComponent::DownLoadUpdate(record);
    EXPECT_EQ(AssetComponent::DownLoadAction().HandlerCount(), 1u); // the per-frame hook while it runs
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
        auto onCancel = record->ErrorCancelCallback.Subscribe([&] { ++cancelled; });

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
    auto onCancel = record->ErrorCancelCallback.Subscribe([&] { ++cancelled; });
    auto onFinish = record->DownLoadFinishCallback.Subscribe([&] { ++finished; });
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
    int finishedEvents = 0;
    auto onFinish = record->DownLoadFinishCallback.Subscribe([&] { ++finishedEvents; });
    Download(record);
    EXPECT_FALSE(record->Cancel);
    EXPECT_TRUE(DeviceHas("Main", "VersionLogs.txt"));
    // Finished as the event says, although no file had to be fetched.
    EXPECT_EQ(finishedEvents, 1);
    EXPECT_TRUE(record->FinishUpdate);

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


TEST_F(DownLoadUpdate, CancelledWithJobsStillQueuedFreesTheUpdate)
{
    // One job in flight, three queued: the queues and the jobs held each other.
    Publish("Main", { { "a.ab", "a" }, { "b.ab", "b" }, { "c.ab", "c" }, { "d.ab", "d" } });
    TestSupport::Misbehaviour hold;
    hold.stall = 200ms;
    server->Misbehave("/Main/a.ab", hold);
    AssetComponentConfig::MaxDownLoadCount = 1;
    std::weak_ptr<UpdateBundleDataInfo> watched;
    {
        auto record = Check({ { "Main", false } });
        watched = record;
        int before = server->TotalRequests();
        auto download = AssetComponent::DownLoadUpdate(record);
        WaitForRequests(before + 1);
        record->CancelUpdate();
        EXPECT_TRUE(download.IsCompleted());
    }
    // Once the held request has ended nothing of the update is left.
    Tasks::BlockOn(Tasks::Delay(400));
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(server->RequestCount("/Main/b.ab"), 0);
}

TEST_F(DownLoadUpdate, ManifestsAndVersionLogsAreCheckedBeforeTheyReplaceTheOldOnes)
{
    struct Row {
        std::string what;
        std::string path;                    // below the package on the server
        std::string content;                 // served instead, when not empty
        TestSupport::Misbehaviour misbehaviour;
        std::string errorPart;
    };
    TestSupport::Misbehaviour partialAnswer;
    partialAnswer.failFirst = 100;
    partialAnswer.failStatus = 206;
    TestSupport::Misbehaviour endless;
    endless.contentLength = uint64_t(1) << 40;
    Row const rows[] = {
        { "an HTML page with 200", "FileLogs.txt", "<html><body>maintenance</body></html>", {}, "does not read as a manifest" },
        { "a manifest repeating a name", "GroupLogs.txt", "<g|a.ab>\n<g|b.ab>", {}, "repeats the name" },
        { "a 206 without a range", "DependLogs.txt", "", partialAnswer, "HTTP 206" },
        { "a version log announcing a terabyte", "VersionLogs.txt", "", endless, "size cap" },
    };
    int i = 0;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string package = "M" + std::to_string(i++);
        // Version 1 is on the device; version 2 adds a file.
        Publish(package, { { "a.ab", "a" } }, 1);
        Download(Check({ { package, false } }));
        auto oldVersionLog = DeviceFile(package, "VersionLogs.txt");
        auto oldManifest = DeviceFile(package, row.path == "VersionLogs.txt" ? "FileLogs.txt" : row.path);
        Publish(package, { { "a.ab", "a" }, { "b.ab", "b" } }, 2);
        auto record = Check({ { package, false } });
        if (!row.content.empty())
            dir.Write("server/" + package + "/" + row.path, row.content);
        server->Misbehave("/" + package + "/" + row.path, row.misbehaviour);

        LogCapture log;
        Download(record);
        EXPECT_TRUE(record->Cancel);
        EXPECT_TRUE(log.Contains(row.errorPart)) << testing::PrintToString(log.Lines(LogType::Log)) << testing::PrintToString(log.Lines(LogType::Error));
        EXPECT_TRUE(log.Contains("获取Log表失败, PackageName: " + package));
        EXPECT_EQ(DeviceFile(package, "VersionLogs.txt"), oldVersionLog);
        EXPECT_EQ(DeviceFile(package, row.path == "VersionLogs.txt" ? "FileLogs.txt" : row.path), oldManifest);
        server->Behave("/" + package + "/" + row.path);
    }
}

TEST_F(DownLoadUpdate, AVersionPublishedDuringTheUpdateIsNotInstalledOverTheOldFiles)
{
    Publish("Main", { { "a.ab", "one" } }, 1);
    auto record = Check({ { "Main", false } });
    // Between the check and the end of the download the server moves on to version 2.
    std::vector<PackageFile> const next = { { "a.ab", "one" }, { "b.ab", "two" } };
    Publish("Main", next, 2);
    LogCapture log;
    Download(record);
    EXPECT_TRUE(record->Cancel);
    EXPECT_TRUE(log.Contains("changed during the update"));
    EXPECT_FALSE(DeviceHas("Main", "VersionLogs.txt"));
    EXPECT_FALSE(DeviceHas("Main", "FileLogs.txt"));
    // The next update gets version 2 whole.
    auto again = Check({ { "Main", false } });
    Download(again);
    EXPECT_TRUE(again->FinishUpdate);
    EXPECT_EQ(NeededFiles(*again, "Main"), std::vector<std::string> { "b.ab" });
    EXPECT_EQ(DeviceFile("Main", "b.ab"), "two");
    EXPECT_EQ(DeviceFile("Main", "VersionLogs.txt"), VersionLog(next, 2) + "\n");
}

TEST_F(DownLoadUpdate, SlowBodiesEnd)
{
    std::string const content = Text(4096, 's');
    struct Row {
        std::string what;
        std::chrono::milliseconds trickle;
        uint64_t lowSpeedBytes;
        std::chrono::milliseconds deadline;
        std::string retryPart;
    };
    Row const rows[] = {
        // Never silent long enough for the stall limit, yet far below the minimum rate.
        { "a byte every 20 ms", 20ms, 1000, 0ms, "too slow" },
        { "fast enough, but past the deadline", 2ms, 1, 150ms, "took longer than 150 ms" },
    };
    int i = 0;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string package = "T" + std::to_string(i++);
        Publish(package, { { "f.ab", content } });
        auto record = Check({ { package, false } });
        TestSupport::Misbehaviour slow;
        slow.trickle = row.trickle;
        server->Misbehave("/" + package + "/f.ab", slow);
        DownloadBundleHelper::RequestOptions.stallTimeout = 10s;
        DownloadBundleHelper::RequestOptions.lowSpeedBytes = row.lowSpeedBytes;
        DownloadBundleHelper::RequestOptions.lowSpeedWindow = 200ms;
        DownloadBundleHelper::RequestOptions.deadline = row.deadline;
        AssetComponentConfig::ReDownLoadCount = 1;
        LogCapture log;
        Download(record);
        EXPECT_TRUE(record->Cancel);
        auto retries = log.Lines(LogType::Log);
        ASSERT_EQ(retries.size(), 1u);
        EXPECT_NE(retries[0].find(row.retryPart), std::string::npos) << retries[0];
        EXPECT_FALSE(DeviceHas(package, "f.ab"));
        server->Behave("/" + package + "/f.ab");
    }
}

TEST_F(DownLoadUpdate, ResumesAnInterruptedFileWithARange)
{
    std::string const content = Text(64 * 1024, 'r');
    size_t const half = content.size() / 2;
    struct Row {
        std::string what;
        TestSupport::Misbehaviour second; // how the server treats the continuation
        std::string range;                // the Range header of the continuation
        bool whole;                       // the whole file came again
    };
    TestSupport::Misbehaviour plain;
    TestSupport::Misbehaviour noRanges;
    noRanges.ignoreRange = true;
    TestSupport::Misbehaviour changed;
    changed.etag = "\"another file\"";
    Row const rows[] = {
        { "the server continues", plain, "bytes=32768-", false },
        { "the server ignores ranges", noRanges, "bytes=32768-", true },
        { "the file changed on the server", changed, "bytes=32768-", true },
    };
    int i = 0;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string package = "R" + std::to_string(i++);
        std::string path = "/" + package + "/f.ab";
        Publish(package, { { "f.ab", content } });
        // The first run loses its connection halfway and gives up; the partial file stays.
        TestSupport::Misbehaviour drop;
        drop.dropAfter = half;
        server->Misbehave(path, drop);
        AssetComponentConfig::ReDownLoadCount = 1;
        auto first = Check({ { package, false } });
        Download(first);
        EXPECT_TRUE(first->Cancel);
        EXPECT_FALSE(DeviceHas(package, "f.ab"));
        EXPECT_EQ(std::filesystem::file_size(DataRoot() / package / ".velmor-dl-f.ab.part"), half);

        // The next run continues from there.
        server->Misbehave(path, row.second);
        auto second = Check({ { package, false } });
        Download(second);
        EXPECT_TRUE(second->FinishUpdate);
        EXPECT_EQ(DeviceFile(package, "f.ab"), content);
        EXPECT_EQ(server->LastRange(path), row.range);
        EXPECT_EQ(second->downLoadSpeedQueue.size(), 1u);
        EXPECT_FALSE(DeviceHas(package, ".velmor-dl-f.ab.part"));
        EXPECT_FALSE(DeviceHas(package, ".velmor-dl-f.ab.info"));
        server->Behave(path);
    }

    // A partial file whose expectation no longer holds (the version log now announces another
    // file) is not continued.
    Publish("Z", { { "f.ab", content } });
    dir.Write("data/Z/.velmor-dl-f.ab.part", content.substr(0, half));
    dir.Write("data/Z/.velmor-dl-f.ab.info", "velmor-partial|1|2|\"x\"\n");
    auto record = Check({ { "Z", false } });
    Download(record);
    EXPECT_EQ(DeviceFile("Z", "f.ab"), content);
    EXPECT_EQ(server->LastRange("/Z/f.ab"), "");

    // An info file cut before its line feed (a power loss while it was written) holds a cut
    // validator: not continued either.
    Publish("Y", { { "f.ab", content } });
    dir.Write("data/Y/.velmor-dl-f.ab.part", content.substr(0, half));
    dir.Write("data/Y/.velmor-dl-f.ab.info", "velmor-partial|" + std::to_string(content.size()) + "|" + std::to_string(Crc(content)) + "|\"x");
    auto cut = Check({ { "Y", false } });
    Download(cut);
    EXPECT_EQ(DeviceFile("Y", "f.ab"), content);
    EXPECT_EQ(server->LastRange("/Y/f.ab"), "");
}

TEST_F(DownLoadUpdate, ACancellationAbortsAStalledTransferAtOnceAndItsPartialFileResumes)
{
    std::string const content = Text(64 * 1024, 's');
    size_t const part = 16 * 1024;
    Publish("Main", { { "s.ab", content } });
    TestSupport::Misbehaviour stuck;
    stuck.stall = TestSupport::Misbehaviour::kUntilStop;
    stuck.stallAfter = part;
    server->Misbehave("/Main/s.ab", stuck);
    auto record = Check({ { "Main", false } });
    auto download = AssetComponent::DownLoadUpdate(record);
    auto partial = DataRoot() / "Main" / ".velmor-dl-s.ab.part";
    std::error_code ignored;
    while (std::filesystem::file_size(partial, ignored) != part) {
        Tasks::MainThread::Drain();
        Tasks::MainThread::WaitForWork(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(DataDirectoryLock::HeldElsewhere(DataRoot()));

    // The server never answers further; the cancellation does not wait for it: the job has
    // returned and kept its partial file, and only then is the directory free.
    LogCapture log;
    record->CancelUpdate();
    EXPECT_TRUE(download.IsCompleted());
    EXPECT_TRUE(record->SettledSignal().IsCompleted());
    EXPECT_FALSE(DataDirectoryLock::HeldElsewhere(DataRoot()));
    EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string> {});
    EXPECT_FALSE(DeviceHas("Main", "s.ab"));
    EXPECT_EQ(std::filesystem::file_size(partial), part);
    EXPECT_TRUE(DeviceHas("Main", ".velmor-dl-s.ab.info"));

    server->Behave("/Main/s.ab");
    auto next = Check({ { "Main", false } });
    Download(next);
    EXPECT_TRUE(next->FinishUpdate);
    EXPECT_EQ(DeviceFile("Main", "s.ab"), content);
    EXPECT_EQ(server->LastRange("/Main/s.ab"), "bytes=16384-");
}

TEST_F(DownLoadUpdate, MirrorsTakeOverFromAFailingServer)
{
    TestSupport::TestServer second(ServerRoot());
    std::vector<PackageFile> files = { { "a.ab", "a" }, { "b.ab", "b" } };
    Publish("Main", files);
    struct Row {
        std::string what;
        std::string firstBase;
        TestSupport::Misbehaviour first; // on the first server, for every path
        bool movesOn;
    };
    TestSupport::Misbehaviour failing;
    failing.failFirst = 1000;
    TestSupport::Misbehaviour missing = failing;
    missing.failStatus = 404;
    Row const rows[] = {
        { "nothing listens", "http://user:secret@127.0.0.1:1/", {}, true },
        { "5xx", server->Url("/"), failing, true },
        { "a 404 is not the server's fault", server->Url("/"), missing, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(DataRoot());
        for (auto path : { "/Main/VersionLogs.txt", "/Main/a.ab", "/Main/b.ab", "/Main/FileLogs.txt", "/Main/DependLogs.txt", "/Main/GroupLogs.txt" })
            server->Misbehave(path, row.first);
        AssetComponentConfig::BundleServerUrl = row.firstBase + " ; " + second.Url("/");
        LogCapture log;
        int secondBefore = second.TotalRequests();
        std::shared_ptr<UpdateBundleDataInfo> record;
        try {
            record = Check({ { "Main", false } });
        } catch (std::exception const& error) {
            FAIL() << error.what();
        }
        if (!row.movesOn) {
            EXPECT_FALSE(record->PackageToVersion.Contains("Main"));
            EXPECT_EQ(second.TotalRequests(), secondBefore);
            continue;
        }
        Download(record);
        EXPECT_TRUE(record->FinishUpdate);
        for (auto const& file : files)
            EXPECT_EQ(DeviceFile("Main", file.name), file.content);
        // Credentials in a base URL never reach the log.
        for (auto const& line : log.Lines(LogType::Log))
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
    second.Stop();
}

TEST_F(DownLoadUpdate, TooLittleRoomFailsBeforeAnythingIsWritten)
{
    // A file larger than any disk here.
    dir.Write("server/Main/VersionLogs.txt", "t|1|false\nhuge.ab|1125899906842624|1");
    auto record = Check({ { "Main", false } });
    ASSERT_TRUE(record->NeedUpdate);
    LogCapture log;
    int before = server->TotalRequests();
    Download(record);
    EXPECT_TRUE(record->Cancel);
    EXPECT_TRUE(log.Contains("not enough free space in " + DataRoot().string()));
    EXPECT_EQ(server->TotalRequests(), before);
    EXPECT_FALSE(DeviceHas("Main", ".velmor-dl-huge.ab.part"));
}

TEST_F(DownLoadUpdate, AFileTheDiskCannotTakeFailsAndKeepsTheOldOne)
{
    // A file-size limit stands in for a full disk: both fail the write, not the process.
    std::string const big = Text(256 * 1024, 'b');
    Publish("Main", { { "big.ab", big }, { "small.ab", "s" } });
    dir.Write("data/Main/big.ab", "old bytes");
    auto record = Check({ { "Main", false } });
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    LogCapture log;
    Download(record);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(record->Cancel);
    EXPECT_TRUE(log.Contains("File too large")) << testing::PrintToString(log.Lines(LogType::Error));
    EXPECT_EQ(log.Lines(LogType::Log).size(), 0u); // not retried
    EXPECT_EQ(DeviceFile("Main", "big.ab"), "old bytes");
    EXPECT_FALSE(DeviceHas("Main", ".velmor-dl-big.ab.part"));
    EXPECT_FALSE(DeviceHas("Main", "VersionLogs.txt"));
}

// After a cancellation every file is either not in place or in place with its own CRC line: never
// new bytes under the old record.
class CancelledWhileFilesGoInPlace : public DownLoadUpdate {
protected:
    void ExpectEachFileAbsentOrRecorded(std::vector<PackageFile> const& files) const
    {
        std::string log = CrcLog("Main");
        for (auto const& file : files) {
            if (!DeviceHas("Main", file.name))
                continue;
            EXPECT_EQ(DeviceFile("Main", file.name), file.content) << file.name;
            EXPECT_NE(log.find("\n" + file.name + "|" + std::to_string(Crc(file.content)) + "|"), std::string::npos)
                << file.name << " is in place without its CRC line; log: " << log;
        }
    }
};

TEST_F(CancelledWhileFilesGoInPlace, AFileDownloadedAsTheUpdateIsCancelledStaysOutOfPlace)
{
    std::vector<PackageFile> const files { { "a.ab", "new a" } };
    Publish("Main", files);
    auto record = Check({ { "Main", false } });
    // The speed sample is taken between the download and the rename.
    auto onSpeed = record->DownLoadSpeedCallback.Subscribe([&](int32_t) { record->CancelUpdate(); });
    // The download ends only once no file is still going in place.
    Download(record);
    EXPECT_TRUE(record->Cancel);
    EXPECT_FALSE(DeviceHas("Main", "a.ab"));
    // Kept whole for the next run.
    EXPECT_TRUE(DeviceHas("Main", ".velmor-dl-a.ab.part"));
    ExpectEachFileAbsentOrRecorded(files);
}

TEST_F(CancelledWhileFilesGoInPlace, AFileThatCannotBePutInPlaceLeavesTheOthersRecorded)
{
    std::vector<PackageFile> const files { { "a.ab", "new a" }, { "b.ab", "new b" } };
    Publish("Main", files);
    // A directory where a.ab goes: its rename fails, which cancels the update while b.ab goes in place.
    dir.Write("data/Main/a.ab/inside", "x");
    auto record = Check({ { "Main", false } });
    ASSERT_EQ(NeededFiles(*record, "Main").size(), 2u);
    server->SetGate(2);
    LogCapture log;
    // The download ends only once no file is still going in place.
    Download(record);
    EXPECT_TRUE(record->Cancel);
    EXPECT_TRUE(log.Contains("cannot replace")) << testing::PrintToString(log.Lines(LogType::Error));
    EXPECT_TRUE(std::filesystem::is_directory(DataRoot() / "Main" / "a.ab"));
    ExpectEachFileAbsentOrRecorded({ files[1] });
    // The logs are closed and the data directory free once the last file is in place.
    EXPECT_TRUE(record->PackageCRCFile.IsEmpty());
    auto again = Check({ { "Main", false } });
    EXPECT_TRUE(again->HoldDataDirectoryLock());
}
}
}

namespace Tolva::Testing {
namespace {

class DownloadBundleHelperTest : public UpdateFixture {
};

TEST(DownloadBundleHelperBackoff, DoublesUpToTheLimitWithJitter)
{
    Velmor::ProcessState::ResetAll();
    struct Row {
        int retry;
        double unit;
        int64_t milliseconds;
    };
    Row const rows[] = {
        { 1, 0.0, 100 }, { 1, 1.0, 200 }, { 2, 1.0, 400 }, { 3, 0.5, 600 }, { 4, 1.0, 1600 }, { 5, 1.0, 2000 }, { 9, 0.0, 1000 },
    };
    for (auto const& row : rows)
        EXPECT_EQ(DownloadBundleHelper::RetryDelay(row.retry, row.unit).count(), row.milliseconds) << row.retry << " " << row.unit;
}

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
