/*
 * Tests the update record by itself, without a server: smoothed progress, averaged speed, version
 * lookup, cancellation and the recording of downloaded files. Tests set the record's fields
 * directly, call one of its methods and compare what the subscribers, the log and the CRC log file
 * received. The load mode and the download action are shared by the whole process, so the fixture
 * resets that state before and after each test.
 */
#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/update/update_bundle_data_info.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/log_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace Tolva {
namespace {

using Engine::LogCapture;
using Engine::LogType;

class UpdateRecord : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        // Set after the reset, so that the reset cannot undo it. Tests that need another mode
        // change it themselves.
        AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }
};

TEST_F(UpdateRecord, ProgressSmoothing)
{
    struct Row {
        float smooth;
        int64_t finished, total;
        bool finishUpdate;
        float deltaTime;
        float reported;
    };
    // The value moves from smooth towards finished * 100 / total by the share deltaTime * 10, at
    // most 1. From 20 towards 60 with 0.025 it covers a quarter of the gap, 10, and reports 30;
    // with 0.2 the share is capped and the target is reached at once. A finished update reports
    // 100 whatever the sizes say.
    Row const rows[] = {
        { 0, 50, 100, false, 0.05f, 25 },
        { 0, 50, 100, false, 0.2f, 50 },
        { 0, 50, 100, false, 0.1f, 50 },
        { 20, 60, 100, false, 0.025f, 30 },
        { 80, 60, 100, false, 0.05f, 70 }, // closes the gap downwards too
        { 10, 50, 100, true, 0.0f, 100 },
        { 10, 0, 0, false, 0.5f, 0 },      // nothing to download: no NaN
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.smooth << " " << row.finished << "/" << row.total << " dt " << row.deltaTime);
        UpdateBundleDataInfo record;
        record.SmoothProgress = row.smooth;
        record.FinishUpdateSize = row.finished;
        record.NeedUpdateSize = row.total;
        record.FinishUpdate = row.finishUpdate;
        std::vector<float> reported;
        auto onProgress = record.ProgressCallback.Subscribe([&](float value) { reported.push_back(value); });
        record.UpdateProgress(row.deltaTime);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_FLOAT_EQ(reported[0], row.reported);
        EXPECT_FLOAT_EQ(record.SmoothProgress, row.reported);
    }
}

TEST_F(UpdateRecord, SpeedAveraging)
{
    struct Row {
        std::vector<int32_t> samples;
        int32_t maxDownLoadCount;
        int32_t speed;
        size_t kept;
    };
    // The speed is the integer average of the last ten samples times MaxDownLoadCount: 601 / 3
    // gives 200, times 8 is 1600. In the last row the sum, 4000000000, and the product,
    // 16000000000, both exceed 32 bits, so the sum needs a wider type and the result is capped at
    // the int32_t maximum.
    Row const rows[] = {
        { {}, 8, 0, 0 },
        { { 100, 200, 300 }, 8, 1600, 3 },
        { { 100, 200, 301 }, 8, 1600, 3 }, // integer average, then the factor
        { { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, 1, 5, 10 },
        { { 1000, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 1, 6, 10 }, // the eleventh pushes out the first
        { { 2000000000, 2000000000 }, 8, 2147483647, 2 },       // no overflow
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.samples.size() << " samples");
        AssetComponentConfig::MaxDownLoadCount = row.maxDownLoadCount;
        UpdateBundleDataInfo record;
        std::vector<int32_t> reported;
        auto onSpeed = record.DownLoadSpeedCallback.Subscribe([&](int32_t speed) { reported.push_back(speed); });
        for (int32_t sample : row.samples)
            record.AddSpeedQueue(sample);
        EXPECT_EQ(record.DownLoadSpeed(), row.speed);
        EXPECT_EQ(record.DownLoadSpeed(), row.speed); // reading leaves the queue alone
        EXPECT_EQ(record.downLoadSpeedQueue.size(), row.kept);
        EXPECT_EQ(reported.size(), row.samples.size());
        // The row without samples reports nothing, and back() on an empty vector is undefined.
        if (!reported.empty()) {
            EXPECT_EQ(reported.back(), row.speed);
        }
    }
}

TEST_F(UpdateRecord, VersionsByMode)
{
    UpdateBundleDataInfo record;
    // The device's version comes first, the server's second.
    record.PackageToVersion["Main"] = { 2, 5 };
    {
        LogCapture log;
        EXPECT_EQ(record.GetVersion("Main"), (std::array<int32_t, 2> { 2, 5 }));
        EXPECT_EQ(record.GetVersion("Other"), std::nullopt);
        EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string> { "获取索引号没有找到分包: Other" });
    }
    // Main is still recorded here, so the empty result comes from the mode and not from a missing
    // package.
    for (auto mode : { AssetLoadMode::Local, AssetLoadMode::Develop }) {
        AssetComponentConfig::AssetLoadMode = mode;
        LogCapture log;
        EXPECT_EQ(record.GetVersion("Main"), std::nullopt);
        EXPECT_EQ(log.Lines(LogType::Warning), std::vector<std::string> { "仅Build模式可用获取版本索引" });
    }
}

TEST_F(UpdateRecord, CancelOnceClosesLogsDropsSubscribersAndTheHook)
{
    TestSupport::TempDir dir;
    UpdateBundleDataInfo record;
    // Creates an empty entry for Main, so that the last check finds a known package without files
    // and not an unknown one.
    record.PackageCRCDictionary["Main"];
    auto writer = CrcLogWriter::Open(dir / "CRCLog.txt");
    ASSERT_TRUE(writer);
    record.PackageCRCFile.TryAdd("Main", std::move(writer).Value());
    record.AttachProgressHook();
    // The action is static and outlives the record, so a hook that stayed after the cancellation
    // would still be called.
    EXPECT_EQ(AssetComponent::DownLoadAction().HandlerCount(), 1u);

    int cancelled = 0;
    int progress = 0;
    auto onCancel = record.ErrorCancelCallback.Subscribe([&] { ++cancelled; });
    auto onProgress = record.ProgressCallback.Subscribe([&](float) { ++progress; });
    record.CancelUpdate();
    record.CancelUpdate();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(record.Cancel);
    EXPECT_TRUE(record.CancelSignal().IsCompleted());
    EXPECT_TRUE(record.PackageCRCFile.IsEmpty());
    EXPECT_TRUE(AssetComponent::DownLoadAction().Empty());
    // Subscribers were dropped by the cancellation, so a late progress update reaches nobody.
    record.UpdateProgress(0.1f);
    EXPECT_EQ(progress, 0);

    // After the cancellation nothing more is recorded.
    EXPECT_TRUE(record.AddCRCFileInfo("Main", "a.ab", 7));
    // The call above still returned success, so true does not mean that the file was recorded.
    EXPECT_TRUE(record.PackageCRCDictionary["Main"].empty());
}

TEST_F(UpdateRecord, RecordingDownloadedFiles)
{
    TestSupport::TempDir dir;
    auto path = dir.Write("CRCLog.txt", "\n");
    UpdateBundleDataInfo record;
    record.UpdateTime = "T";
    record.PackageCRCDictionary["Main"]["old.ab"] = 1;
    auto writer = CrcLogWriter::Open(path);
    ASSERT_TRUE(writer);
    record.PackageCRCFile.TryAdd("Main", std::move(writer).Value());

    LogCapture log;
    EXPECT_TRUE(record.AddCRCFileInfo("Main", "dir\\new.ab", 42));
    EXPECT_TRUE(record.AddCRCFileInfo("Main", "old.ab", 2)); // a known name keeps its value
    // The log and the dictionary differ for a known name: old.ab gets a new line with CRC 2, while
    // the dictionary keeps 1. The file can be read here with the writer still open because each
    // line is flushed.
    EXPECT_EQ(TestSupport::ReadFile(path), "\ndir\\new.ab|42|T\nold.ab|2|T\n");
    EXPECT_EQ(record.PackageCRCDictionary["Main"]["dir\\new.ab"], 42u);
    EXPECT_EQ(record.PackageCRCDictionary["Main"]["old.ab"], 1u);

    // An unknown package and a mode other than Build each log an error, yet the call returns true
    // and the file stays as it was.
    EXPECT_TRUE(record.AddCRCFileInfo("Other", "a.ab", 3));
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
    EXPECT_TRUE(record.AddCRCFileInfo("Main", "b.ab", 3));
    EXPECT_EQ(log.Lines(LogType::Error), (std::vector<std::string> { "获取索引号没有找到分包: Other", "AssetLoadMode != Build 不涉及更新" }));
    EXPECT_EQ(TestSupport::ReadFile(path), "\ndir\\new.ab|42|T\nold.ab|2|T\n");
}

}
}
