/*
 * Drives the asset manager from interpreted code: static methods of the AssetUse assembly load
 * sprites and texts and return a string, which the tests compare with the expected one. SetUp
 * writes and initialises the Main package for each test, while the interpreter domain is built
 * once and shared, so the assembly stays loaded from test to test. A package has to be written and
 * initialised before a call loads from it.
 */
#include "content/runtime/asset_mgr_calls.h"

#include "content/runtime/asset_component_config.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_binding.h"
#include "platform/interp/memory_stream.h"
#include "tests/content/support/content_fixture.h"
#include "tests/support/test_media.h"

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

    // Built by the first Call and kept for the whole process. The engine binding and the asset
    // manager calls are installed before the domain is created and the assembly loaded. The lambda
    // returns a value, so it can use EXPECT but not ASSERT.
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
        // A failed call comes back as text starting with "error: ", so a failing comparison shows
        // the reason.
        auto result = Domain().InvokeStatic("Fixture.AssetUse", method);
        if (!result)
            return "error: " + result.GetError().FullText();
        return result->AsString() ? *result->AsString() : result->Describe();
    }
};

}

TEST_F(AssetMgrCallsTest, HotCodeLoadsASpriteByPath)
{
    auto png = TestMedia::EncodePng(4, 4, std::vector<uint8_t>(4 * 4 * 4, 0x40));
    // The numbers return in the expected text: 1, 1, 2, 3 as the rectangle and 0, 1 as the pair
    // after it. The rectangle ends at 3 by 4, inside the 4 by 4 image.
    auto sprite = Engine::AssetBundleWriter::SpritePayload(1, 1, 2, 3, 0, 1, png);
    fixture.WriteBundle("Art", "icon", { { "Assets/Art/icon.png", std::string(sprite.begin(), sprite.end()), Engine::AssetType::Sprite } });
    fixture.WriteBundle("Art", "tile", { { "Assets/Art/tile.png", std::string(png.begin(), png.end()), Engine::AssetType::Texture2D } });
    fixture.WriteManifests("Art", "<Assets/Art/icon.png|icon>\n<Assets/Art/tile.png|tile>\n");
    Initialize("Art");
    EXPECT_EQ(Call("LoadSprites"), "icon (x:1.00, y:1.00, width:2.00, height:3.00) (0.0, 1.0) True True");
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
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

    // There is no "error: " prefix, so the call itself succeeded and returned this message as its
    // result.
    EXPECT_EQ(Call("Misuse"), "Engine.Transform is not an asset type a bundle holds");
}
