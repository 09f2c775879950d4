#include "content/runtime/asset_component_config.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/value_helper.h"
#include "platform/core/process_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Tolva::AssetComponent;
using Tolva::AssetComponentConfig;
using Tolva::AssetLoadMode;

class AssetComponentConfigTest : public testing::Test {
protected:
    void SetUp() override { Velmor::ProcessState::ResetAll(); }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }
};

TEST_F(AssetComponentConfigTest, Defaults)
{
    EXPECT_EQ(AssetComponentConfig::AssetLoadMode, AssetLoadMode::Local);
    EXPECT_EQ(AssetComponentConfig::BundleServerUrl, "http://127.0.0.1/BundleData/");
    EXPECT_EQ(AssetComponentConfig::MaxDownLoadCount, 8);
    EXPECT_EQ(AssetComponentConfig::ReDownLoadCount, 3);
    EXPECT_EQ(AssetComponentConfig::DefaultBundlePackageName, "");
    // The numeric values are fixed too, so reordering the enumerators fails here.
    EXPECT_EQ(int(AssetLoadMode::Develop), 0);
    EXPECT_EQ(int(AssetLoadMode::Local), 1);
    EXPECT_EQ(int(AssetLoadMode::Build), 2);

    AssetComponentConfig::HotfixPath = "/somewhere";
    AssetComponentConfig::LocalBundlePath = AssetComponentConfig::HotfixPath;
    EXPECT_EQ(AssetComponentConfig::LocalBundlePath.Get(), "/somewhere");
    AssetComponentConfig::Reset();
    // Checks only that the assigned value is gone, since the default path is not spelled out here.
    EXPECT_NE(AssetComponentConfig::HotfixPath.Get(), "/somewhere");
}

TEST_F(AssetComponentConfigTest, BundleFileExistPathInEachMode)
{
    TestSupport::TempDir dir;
    auto hot = dir / "hot";
    auto local = dir / "local";
    AssetComponentConfig::HotfixPath = hot.string();
    AssetComponentConfig::LocalBundlePath = local.string();
    // "downloaded" lies in both folders, so the result shows which one wins: the local copy in
    // Local mode, the hotfix copy in Build and Develop.
    dir.Write("hot/P/downloaded", "x");
    dir.Write("hot/P/sub/nested", "x");
    dir.Write("local/P/downloaded", "x");
    std::filesystem::create_directories(hot / "P" / "adir");

    struct Case {
        AssetLoadMode mode;
        char const* file;
        std::string expected;
    };
    // "only_shipped" is never written, so its local path must come back without the file existing.
    std::vector<Case> cases = {
        { AssetLoadMode::Local, "downloaded", (local / "P/downloaded").string() },
        { AssetLoadMode::Local, "only_shipped", (local / "P/only_shipped").string() },
        { AssetLoadMode::Build, "only_shipped", (local / "P/only_shipped").string() },
        { AssetLoadMode::Build, "downloaded", "file://" + (hot / "P/downloaded").string() },
        { AssetLoadMode::Build, "sub/nested", "file://" + (hot / "P/sub/nested").string() },
        { AssetLoadMode::Build, "sub\\nested", "file://" + (hot / "P/sub/nested").string() },
        { AssetLoadMode::Build, "adir", (local / "P/adir").string() }, // a directory is no file
        { AssetLoadMode::Develop, "downloaded", "file://" + (hot / "P/downloaded").string() },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.file);
        AssetComponentConfig::AssetLoadMode = c.mode;
        EXPECT_EQ(AssetComponent::BundleFileExistPath("P", c.file), c.expected);
    }
}

TEST(ValueHelper, GetMinValue)
{
    EXPECT_EQ(Tolva::ValueHelper::GetMinValue(1, 2), 1);
    EXPECT_EQ(Tolva::ValueHelper::GetMinValue(2, 1), 1);
    EXPECT_EQ(Tolva::ValueHelper::GetMinValue(-0.5f, -0.25f), -0.5f);
    // NaN compares unequal even to itself, so an equality check would fail on the right result.
    EXPECT_TRUE(std::isnan(Tolva::ValueHelper::GetMinValue(NAN, 1)));
}

}
