#include "content/runtime/asset_mgr_calls.h"

#include "content/runtime/asset_component_config.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_binding.h"
#include "platform/interp/memory_stream.h"
#include "tests/content/support/content_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Tolva::AssetComponentConfig;

class AssetMgrCallsTest : public ContentTest::ContentTestBase {
protected:
    void SetUp() override
    {
        ContentTestBase::SetUp();
        ContentTest::WriteSamplePackage(fixture, "Main");
        Initialize("Main");
        AssetComponentConfig::DefaultBundlePackageName = "Main";
        ClearLog();
    }

    static Interp::Domain& Domain()
    {
        static Interp::Domain* domain = [] {
            Interp::InstallEngineBinding();
            Velmor::Core::RegisterAssetMgrCalls();
            auto created = Interp::Domain::Create();
            EXPECT_TRUE(created);
            std::ifstream file(std::filesystem::path(VELMOR_CONTENT_FIXTURES) / "AssetUse.dll", std::ios::binary);
            std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(file), {} };
            auto code = Interp::MemoryStream::FromBytes(bytes);
            auto loaded = created.Value()->LoadAssembly(code);
            EXPECT_TRUE(loaded) << (loaded ? "" : loaded.GetError().FullText());
            return created.Value();
        }();
        return *domain;
    }

    static std::string Call(std::string_view method)
    {
        auto result = Domain().InvokeStatic("Fixture.AssetUse", method);
        if (!result)
            return "error: " + result.GetError().FullText();
        return result->AsString() ? *result->AsString() : result->Describe();
    }
};

}

TEST_F(AssetMgrCallsTest, HotCodeLoadsAssetsByPathSynchronouslyAndAsynchronously)
{
    // A typed load of an asset of another type, and a path no manifest names, read as null.
    EXPECT_EQ(Call("LoadNow"), "alpha 5 TextAsset beta True True True");
    EXPECT_TRUE(Logged("Assets/Nowhere.txt")) << "the runtime names the path it cannot resolve";

    EXPECT_EQ(Call("StartAsync"), "None");
    EXPECT_EQ(Call("AsyncResult"), "pending") << "the load completes in a later drain of the main-thread queue";
    EXPECT_TRUE(RunUntil([] { return Call("AsyncResult") != "pending"; }));
    EXPECT_EQ(Call("AsyncResult"), "gamma");

    EXPECT_EQ(Call("Misuse"), "Engine.Transform is not an asset type a bundle holds");
}
