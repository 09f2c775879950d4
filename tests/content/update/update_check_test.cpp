#include "tests/content/update/update_fixture.h"

#include "platform/engine/log/log_capture.h"

#include "content/update/data_directory_lock.h"

#include <optional>

namespace Tolva::Testing {
namespace {

using Engine::LogCapture;
using Engine::LogType;

class UpdateCheck : public UpdateFixture {
};

TEST_F(UpdateCheck, RecordedCrcDecisionTable)
{
    std::string const content = "bundle bytes";
    uint32_t const crc = Crc(content);
    struct Row {
        std::optional<uint32_t> crcLog;  // recorded in the CRC log
        std::optional<uint32_t> shipped; // listed in the shipped version log
        bool copy;                       // a downloaded copy exists
        bool needed;
    };
    Row const rows[] = {
        { std::nullopt, std::nullopt, true, true },      // known CRC absent
        { crc + 1, crc, true, true },                    // known CRC differs (the CRC log wins over the shipped log)
        { std::nullopt, crc + 1, true, true },           // known from the shipped log, differs
        { std::nullopt, crc, false, false },             // known from the shipped log, equal: the shipped file serves
        { crc, crc, false, false },                      // equal, shipped equal
        { crc, crc + 1, true, false },                   // equal, shipped differs, copy
        { crc, crc + 1, false, true },                   // equal, shipped differs, no copy
        { crc, std::nullopt, true, false },              // equal, not shipped, copy
        { crc, std::nullopt, false, true },              // equal, not shipped, no copy
    };
    std::vector<std::pair<std::string, bool>> packages;
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto const& row = rows[i];
        std::string package = "P" + std::to_string(i);
        Publish(package, { { "dir\\f.ab", content } });
        if (row.crcLog)
            dir.Write("data/" + package + "/CRCLog.txt", "\ndir\\f.ab|" + std::to_string(*row.crcLog) + "|t\n");
        if (row.shipped)
            dir.Write("shipped/" + package + "/VersionLogs.txt", "s|1|false\ndir\\f.ab|12|" + std::to_string(*row.shipped));
        if (row.copy)
            dir.Write("data/" + package + "/dir/f.ab", content);
        packages.emplace_back(package, false);
    }
    auto record = Check(packages);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        auto package = "P" + std::to_string(i);
        EXPECT_EQ(NeededFiles(*record, package), rows[i].needed ? std::vector<std::string> { "dir\\f.ab" } : std::vector<std::string> {});
    }
    EXPECT_TRUE(record->NeedUpdate);
    EXPECT_EQ(record->NeedDownLoadBundleCount, 5);
    EXPECT_EQ(record->NeedUpdateSize, 5 * int64_t(content.size()));
    EXPECT_EQ(record->PackageCRCFile.Count(), std::size(rows));
}

TEST_F(UpdateCheck, RecordsWhatTheServerAnnounces)
{
    Publish("Main", { { "a.ab", "aaaa" }, { "b.ab", "bb" }, { "c.ab", "c" } }, 4, "TRUE");
    dir.Write("data/Main/CRCLog.txt", "\nb.ab|" + std::to_string(Crc("bb")) + "|t\n");
    dir.Write("data/Main/b.ab", "bb");
    dir.Write("shipped/Main/VersionLogs.txt", "s|3|false\n");
    auto record = Check({ { "Main", false } });
    EXPECT_EQ(NeededFiles(*record, "Main"), (std::vector<std::string> { "a.ab", "c.ab" }));
    EXPECT_EQ(*record->PackageToVersion.Find("Main"), (std::array<int32_t, 2> { 3, 4 }));
    EXPECT_EQ(*record->PackageToType.Find("Main"), PackageType::Encrypt);
    EXPECT_EQ(record->PackageNeedUpdateBundlesCRC.Find("Main")->at("c.ab"), Crc("c"));
    EXPECT_EQ(record->NeedUpdateSize, 5);
    EXPECT_FALSE(record->UpdateTime.empty());
}

TEST_F(UpdateCheck, ComparesByContentWhenAskedInBatchesOfFive)
{
    // 12 entry lines and a final line feed: 13 lines, batches of 5, 5 and 3; the empty last line
    // counts down without a read.
    std::vector<PackageFile> files;
    for (int i = 0; i < 12; ++i)
        files.push_back({ "f" + std::to_string(i) + ".ab", std::string(size_t(i + 1), char('a' + i)) });
    Publish("Main", files);
    dir.Write("server/Main/VersionLogs.txt", VersionLog(files) + "\n");
    // On the device: f0-f3 downloaded and equal, f4 downloaded but different, f5-f7 shipped and
    // equal, f8 shipped and different, f9-f11 missing. The CRC log says nothing matches; it is not
    // consulted by this rule.
    std::string crcLog = "\n";
    for (int i = 0; i < 12; ++i)
        crcLog += files[size_t(i)].name + "|1|t\n";
    dir.Write("data/Main/CRCLog.txt", crcLog);
    for (int i = 0; i < 4; ++i)
        dir.Write("data/Main/" + files[size_t(i)].name, files[size_t(i)].content);
    dir.Write("data/Main/f4.ab", "changed");
    for (int i = 5; i < 8; ++i)
        dir.Write("shipped/Main/" + files[size_t(i)].name, files[size_t(i)].content);
    dir.Write("shipped/Main/f8.ab", "changed");

    auto record = Check({ { "Main", true } });
    EXPECT_EQ(NeededFiles(*record, "Main"), (std::vector<std::string> { "f4.ab", "f8.ab", "f9.ab", "f10.ab", "f11.ab" }));
    EXPECT_EQ(record->NeedDownLoadBundleCount, 5);
}

TEST_F(UpdateCheck, BatchSplit)
{
    // Batch sizes for n lines after the header: floor(n / 5) batches of 5, then the rest.
    struct Row {
        int lines;
        std::vector<int> batches;
    };
    Row const rows[] = { { 0, {} }, { 1, { 1 } }, { 5, { 5 } }, { 13, { 5, 5, 3 } }, { 15, { 5, 5, 5 } } };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.lines);
        std::vector<int> batches;
        for (int start = 1; start <= row.lines; start += 5)
            batches.push_back(std::min(5, row.lines - start + 1));
        EXPECT_EQ(batches, row.batches);
        // The check itself gets through a log of that many lines (all of them empty here).
        std::string package = "N" + std::to_string(row.lines);
        dir.Write("server/" + package + "/VersionLogs.txt", "t|1|false" + std::string(size_t(row.lines), '\n'));
        auto record = Check({ { package, true } });
        EXPECT_TRUE(NeededFiles(*record, package).empty());
    }
}

TEST_F(UpdateCheck, MalformedOrUnsafeLogsEndTheCheckWithAnError)
{
    struct Row {
        std::string serverLog;
        bool checkCrc;
        std::string shippedLog;
        std::string errorPart;
    };
    Row const rows[] = {
        { "t|1", false, "", "2 fields" },
        { "t|1", true, "", "2 fields" },
        { "t|one|false", false, "", "version" },
        { "t|1|false\na.ab|1", false, "", "line 2" },
        { "t|1|false\na.ab|x|1", false, "", "size" },
        { "t|1|false\na.ab|1|2\na.ab|1|2", false, "", "listed twice" },
        { "t|1|false\na.ab|1|2", false, "s|1|false\nb.ab|1", "shipped" },
        { "t|1|false\na.ab|-1|2", false, "", "negative size" },
        { "t|1|false\na.ab|-1|2", true, "", "negative size" },
        { "t|1|false\na.ab|9223372036854775807|2\nb.ab|9223372036854775807|3", false, "", "add up" },
        { "t|1|false\n" + std::string(70'000, 'a') + "|1|2", false, "", "limit" },
        { "t|1|false\nCRCLog.txt|1|2", false, "", "CRCLog.txt" },
        { "t|1|false\ngrouplogs.txt|1|2", true, "", "grouplogs.txt" },
        { "t|1|false\n.velmor-aaaaaa.part|1|2", false, "", ".velmor-" },
        { "t|1|false\ndir\\.velmor-dl-x.info|1|2", true, "", ".velmor-" },
        // A NUL is written out instead of cutting the message short.
        { std::string("t|1|false\na\0b.ab|1|2", 20), false, "", "a\\x00b.ab" },
        { "t|1|false\n..\\..\\evil.ab|1|2", false, "", "..\\..\\evil.ab" },
        { "t|1|false\n/etc/evil|1|2", false, "", "/etc/evil" },
        { "t|1|false\nC:\\evil|1|2", true, "", "C:\\evil" },
        // The recomputed rule counts a malformed line down and then reports it: no hang.
        { "t|1|false\na.ab|1|2\nb.ab|x|2\nc.ab|1|2", true, "", "line 3" },
        { "t|1|false\na.ab|1|2\nb\\..\\..\\evil|1|2", true, "", "evil" },
    };
    int i = 0;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.serverLog);
        std::string package = "M" + std::to_string(i++);
        dir.Write("server/" + package + "/VersionLogs.txt", row.serverLog);
        if (!row.shippedLog.empty())
            dir.Write("shipped/" + package + "/VersionLogs.txt", row.shippedLog);
        try {
            Check({ { package, row.checkCrc } });
            ADD_FAILURE() << "the check did not fail";
        } catch (std::exception const& error) {
            std::string message = error.what();
            EXPECT_NE(message.find(package), std::string::npos) << message;
            EXPECT_NE(message.find(row.errorPart), std::string::npos) << message;
        }
    }
    // Nothing was written outside the package directories.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        auto relative = std::filesystem::relative(entry.path(), dir.Path()).string();
        EXPECT_TRUE(relative.starts_with("server") || relative.starts_with("data") || relative.starts_with("shipped")) << relative;
        EXPECT_EQ(relative.find("evil"), std::string::npos) << relative;
    }
}

TEST_F(UpdateCheck, AnUnusableDeviceVersionLogIsVersionZeroAndEveryFileIsCheckedByItsBytes)
{
    // The device holds the right bytes of a.ab but no CRC log that says so: only a check of the
    // bytes finds it current.
    std::string const content = "bundle";
    struct Row {
        std::string what;
        std::string downloaded; // the downloaded copy of the version log, when there is one
        std::string shipped;
    };
    Row const rows[] = {
        { "empty downloaded log", "", "" },
        { "version not a number", "t|x|false\n", "" },
        { "binary garbage", std::string("\x00\xff\x13", 3), "" },
        { "shipped log damaged", "-", "s|?" },
        { "over the line limit", std::string(70'000, '1') + "|1|false", "" },
    };
    int i = 0;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string package = "D" + std::to_string(i++);
        Publish(package, { { "a.ab", content } }, 4);
        dir.Write("data/" + package + "/a.ab", content);
        if (row.downloaded != "-")
            dir.Write("data/" + package + "/VersionLogs.txt", row.downloaded);
        if (!row.shipped.empty())
            dir.Write("shipped/" + package + "/VersionLogs.txt", row.shipped);
        LogCapture log;
        auto record = Check({ { package, false } });
        EXPECT_EQ(*record->PackageToVersion.Find(package), (std::array<int32_t, 2> { 0, 4 }));
        EXPECT_TRUE(NeededFiles(*record, package).empty());
        EXPECT_TRUE(log.Contains("checking every file by its CRC"));
    }

    // A CRC log over the limits is started anew; its files are then judged without it.
    Publish("C", { { "a.ab", content } });
    dir.Write("data/C/CRCLog.txt", "\n" + std::string(70'000, 'x') + "|1|t\n");
    LogCapture log;
    auto record = Check({ { "C", false } });
    EXPECT_EQ(NeededFiles(*record, "C"), std::vector<std::string> { "a.ab" });
    EXPECT_TRUE(log.Contains("starting a new CRC log"));
    EXPECT_EQ(TestSupport::ReadFile(DataRoot() / "C/CRCLog.txt"), "\n");
}

TEST_F(UpdateCheck, OneUpdaterPerDataDirectory)
{
    Publish("Main", { { "a.ab", "a" } });
    {
        auto other = DataDirectoryLock::Acquire(DataRoot());
        ASSERT_TRUE(other.IsOk());
        try {
            Check({ { "Main", false } });
            ADD_FAILURE() << "the check ran beside another updater";
        } catch (std::exception const& error) {
            EXPECT_NE(std::string(error.what()).find("another update is running on " + DataRoot().string()), std::string::npos) << error.what();
        }
        EXPECT_FALSE(std::filesystem::exists(DataRoot() / "Main/CRCLog.txt"));
    }
    // The record holds the lock while it has files to fetch, and lets go once they are in.
    auto record = Check({ { "Main", false } });
    EXPECT_FALSE(DataDirectoryLock::Acquire(DataRoot()).IsOk());
    Download(record);
    EXPECT_TRUE(record->FinishUpdate);
    EXPECT_TRUE(DataDirectoryLock::Acquire(DataRoot()).IsOk());
}

TEST_F(UpdateCheck, MissingPackageRollbackAndEmptyFiles)
{
    Publish("Zero", { { "empty.ab", "" } }, 3);
    dir.Write("shipped/Zero/VersionLogs.txt", "shipped time|5|false\n");
    LogCapture log;
    auto record = Check({ { "Gone", false }, { "Zero", false } });

    std::string url = AssetComponentConfig::BundleServerUrl + "Gone/VersionLogs.txt";
    auto errors = log.Lines(LogType::Error);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "下载资源失败: " + url);
    EXPECT_EQ(errors[1], "Gone获取更新索引列表失败");
    EXPECT_EQ(errors[2], "未找到远程分包: Gone");
    EXPECT_EQ(errors[3], "本地版本号优先与远程版本号 5>3\nlocalBundleTime: shipped time\nremoteBundleTime: 2024-05-01 10:00\nNote: 发送了版本回退或者忘了累进版本号");
    EXPECT_EQ(log.Lines(LogType::Log).size(), 3u); // one retry message per attempt
    EXPECT_FALSE(record->PackageToVersion.Contains("Gone"));
    EXPECT_FALSE(record->PackageNeedUpdateBundlesInfos.Contains("Gone"));
    EXPECT_FALSE(std::filesystem::exists(DataRoot() / "Gone"));

    // Files are still compared after a rollback; an empty file needs no bytes, so nothing is to
    // download although one file is listed, and the CRC logs are closed.
    EXPECT_EQ(NeededFiles(*record, "Zero"), std::vector<std::string> { "empty.ab" });
    EXPECT_EQ(record->NeedDownLoadBundleCount, 1);
    EXPECT_FALSE(record->NeedUpdate);
    EXPECT_TRUE(record->PackageCRCFile.IsEmpty());
    EXPECT_EQ(TestSupport::ReadFile(DataRoot() / "Zero/CRCLog.txt"), "\n");
}

TEST_F(UpdateCheck, WithoutAnyVersionLogOnTheDevice)
{
    Publish("Main", { { "a.ab", "a" } }, -1);
    LogCapture log;
    auto record = Check({ { "Main", false } });
    EXPECT_EQ(*record->PackageToVersion.Find("Main"), (std::array<int32_t, 2> { 0, -1 }));
    EXPECT_TRUE(log.Contains("localBundleTime: INIT\n"));
}

TEST_F(UpdateCheck, OnlyTheBuildModeChecks)
{
    Publish("Main", { { "a.ab", "a" } });
    struct Row {
        AssetLoadMode mode;
        std::vector<std::string> errors;
        std::string hotfixPath;
    };
    Row const rows[] = {
        { AssetLoadMode::Local, {}, ShippedRoot().string() },
        { AssetLoadMode::Develop, { "AssetLoadMode = AssetLoadMode.Develop 只能在编辑器下运行" }, DataRoot().string() },
    };
    for (auto const& row : rows) {
        AssetComponentConfig::AssetLoadMode = row.mode;
        AssetComponentConfig::HotfixPath = DataRoot().string();
        LogCapture log;
        auto record = Check({ { "Main", false } });
        EXPECT_FALSE(record->NeedUpdate);
        EXPECT_TRUE(record->PackageToVersion.IsEmpty());
        EXPECT_EQ(log.Lines(LogType::Error), row.errors);
        EXPECT_EQ(AssetComponentConfig::HotfixPath.Get(), row.hotfixPath);
    }
    EXPECT_EQ(server->TotalRequests(), 0);
    EXPECT_FALSE(std::filesystem::exists(DataRoot() / "Main"));
}

}
}
