#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/pack/pack_run.h"
#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/log_capture.h"
#include "platform/tasks/block_on.h"
#include "tests/content/pack/pack_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Tolva::Pack {
namespace {

class PackReadBack : public testing::Test {
protected:
    void SetUp() override { Velmor::ProcessState::ResetAll(); }
    void TearDown() override
    {
        Velmor::ProcessState::ResetAll();
        Engine::AssetBundle::UnloadAllAssetBundles(true);
    }
};

// The package written by velmor pack, initialised by the runtime from the shipped root, with and
// without the XOR key, serves its assets, groups, dependencies and shaders.
TEST_F(PackReadBack, RuntimeLoadsWhatThePackWrote)
{
    for (bool protect : { false, true }) {
        SCOPED_TRACE(protect ? "with a key" : "without a key");
        PackTest::TinySource source;
        source.dir.Write("src/bin/HotUpdateScripts.dll", "MZ the assembly");
        // The file ends with a line feed but the key given to the runtime below does not, so
        // packing has to drop it. The euro sign is U+20AC and checks that both sides turn a
        // non-ASCII character into the same key byte.
        source.dir.Write("src/keys/xor.txt", "bundle-key-€\n");
        auto json = PackTest::kTinyPackJson;
        // The last brace closes the top-level object, so text inserted before it becomes further
        // top-level fields; each piece brings its own leading comma.
        json.insert(json.rfind('}'), std::string(protect ? R"(, "xorKey": { "file": "keys/xor.txt" })" : "")
                + R"(, "hotAssembly": { "dll": "bin/HotUpdateScripts.dll", "aesKey": { "env": "VELMOR_PACK_READ_BACK_AES" } })");
        source.WritePack(json);
        // The pack file names only the variable, so it must be set before RunPack. The value has
        // 16 bytes, the length of an AES-128 key.
        setenv("VELMOR_PACK_READ_BACK_AES", "0123456789abcdef", 1);
        PackRequest request;
        request.sourceDir = source.source;
        request.packFile = source.packFile;
        request.outRoot = source.dir / "shipped";
        auto packed = RunPack(request);
        ASSERT_TRUE(packed) << packed.GetError().message;

        // Drops what the previous pass left, so the second package is not served from the first
        // one's records.
        AssetComponent::Reset();
        AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
        AssetComponentConfig::LocalBundlePath = (source.dir / "shipped").string();
        AssetComponentConfig::DefaultBundlePackageName = "Demo";
        std::optional<std::string> key;
        if (protect)
            key = "bundle-key-€";
        ASSERT_TRUE(Tasks::BlockOn(AssetComponent::Initialize("Demo", key)));
        auto info = AssetComponent::GetBundleRuntimeInfo(std::string("Demo"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->LoadFileDic.size(), 3u);
        // A dependency is recorded by the key under which the runtime looks it up: a depend bundle
        // by its name, a group by its group key.
        EXPECT_EQ(info->LoadFileDic.at("Assets/Text/b.txt")->DependFileName, (std::vector<std::string> { "common", "Assets/UI/" }));
        EXPECT_EQ(info->LoadGroupDicKey, (std::vector<std::string> { "Assets/UI/" }));
        // The name used in dependencies and the bundle's file name are separate, here "common" and
        // "common.bundle".
        EXPECT_EQ(info->LoadDependDic.at("common")->AssetBundleName, "common.bundle");

        auto text = AssetComponent::Load<Engine::TextAsset>("Assets/Text/a.txt");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), "alpha");
        auto grouped = AssetComponent::Load<Engine::TemplateObject>("Assets/UI/Panel.prefab");
        ASSERT_TRUE(grouped) << "served by the group bundle";
        EXPECT_NE(grouped->json.find("Panel"), std::string::npos);
        auto assembly = AssetComponent::Load<Engine::TextAsset>("Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes");
        ASSERT_TRUE(assembly);
        // Loading removes only the XOR layer. The assembly bytes are still AES-encrypted, and the
        // test decrypts them itself.
        EXPECT_EQ(PackTest::AesEcbDecrypt(assembly->bytes, "0123456789abcdef"), PackTest::Bytes("MZ the assembly"));
        auto shader = AssetComponent::LoadShader("Shaders/Sprite");
        ASSERT_TRUE(shader) << "the shader bundle is found and decrypted with the package key";
        EXPECT_EQ(shader->source, "Shader \"Sprite\" {}");

        AssetComponent::UnInitializeAll();
    }
}

// Two file bundles and a group bundle of two assets: every asset is held at the same time, whether
// all loads start together or run one after another, because each bundle file has one loader.
TEST_F(PackReadBack, AllAssetsOfFileAndGroupBundlesAreHeldTogether)
{
    PackTest::TinySource source;
    source.WritePack(R"({ "package": "Demo", "version": 1, "bundles": [
        { "file": "a.ab", "record": "file", "assets": [ { "path": "Assets/Text/a.txt", "source": "text/a.txt", "type": "text" } ] },
        { "file": "b.ab", "record": "file", "assets": [ { "path": "Assets/Text/b.txt", "source": "text/b.txt", "type": "text" } ] },
        { "file": "ui.ab", "record": "group", "groupKey": "Assets/UI/", "assets": [
            { "path": "Assets/UI/Panel.prefab", "source": "ui/panel.json", "type": "template" },
            { "path": "Assets/UI/Font.txt", "source": "text/font.txt", "type": "text" } ] } ] })");
    PackRequest request;
    request.sourceDir = source.source;
    request.packFile = source.packFile;
    request.outRoot = source.dir / "shipped";
    auto packed = RunPack(request);
    ASSERT_TRUE(packed) << packed.GetError().message;

    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
    AssetComponentConfig::LocalBundlePath = (source.dir / "shipped").string();
    AssetComponentConfig::DefaultBundlePackageName = "Demo";
    std::vector<std::string> const paths { "Assets/Text/a.txt", "Assets/Text/b.txt", "Assets/UI/Panel.prefab", "Assets/UI/Font.txt" };
    // An asset's name is the last part of its path without the extension, so
    // "Assets/UI/Panel.prefab" becomes "Panel".
    std::vector<std::string> const names { "a", "b", "Panel", "Font" };
    for (bool together : { true, false }) {
        SCOPED_TRACE(together ? "asynchronous loads started together" : "synchronous loads");
        // Repeated in each pass because UnInitializeAll at the end of the previous one removed the
        // package.
        ASSERT_TRUE(Tasks::BlockOn(AssetComponent::Initialize("Demo")));
        // Created after initialisation, so it captures messages from the loads and not from the
        // set-up.
        Engine::LogCapture capture;
        std::vector<Engine::Ref<Engine::Asset>> assets;
        if (together) {
            // All tasks are started before the first is waited for; waiting inside the first loop
            // would make the loads run in turn and miss the case of two assets sharing a loader.
            std::vector<Tasks::Task<Engine::Ref<Engine::Asset>>> loads;
            for (auto const& path : paths)
                loads.push_back(AssetComponent::LoadAsync(path));
            for (auto& load : loads)
                assets.push_back(Tasks::BlockOn(std::move(load)));
        } else {
            for (auto const& path : paths)
                assets.push_back(AssetComponent::Load(path));
        }
        for (size_t i = 0; i < paths.size(); ++i) {
            ASSERT_TRUE(assets[i]) << paths[i];
            EXPECT_EQ(assets[i]->name, names[i]);
        }
        // Four assets but three files, as Panel and Font both live in ui.ab. The count is taken
        // while the assets are still held.
        EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 3u) << "each bundle file loaded once";
        EXPECT_TRUE(capture.Lines(Engine::LogType::Error).empty()) << testing::PrintToString(capture.Lines(Engine::LogType::Error));

        AssetComponent::UnLoadAllAssets();
        AssetComponent::UnInitializeAll();
        // Nothing may stay loaded, or the second pass would start with bundles from the first and
        // its count would prove little.
        EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    }
}

// A protected package read without its key yields no asset rather than garbage.
TEST_F(PackReadBack, ProtectedPackageWithoutTheKeyYieldsNothing)
{
    PackTest::TinySource source;
    source.dir.Write("src/keys/xor.txt", "bundle-key");
    auto json = PackTest::kTinyPackJson;
    json.insert(json.rfind('}'), R"(, "xorKey": { "file": "keys/xor.txt" })");
    source.WritePack(json);
    PackRequest request;
    request.sourceDir = source.source;
    request.packFile = source.packFile;
    request.outRoot = source.dir / "shipped";
    ASSERT_TRUE(RunPack(request));

    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
    AssetComponentConfig::LocalBundlePath = (source.dir / "shipped").string();
    // Initialisation succeeds without the key, so its absence shows only when an asset is loaded.
    ASSERT_TRUE(Tasks::BlockOn(AssetComponent::Initialize("Demo")));
    // The package is named in the call because this test sets no default package.
    EXPECT_FALSE(AssetComponent::Load<Engine::TextAsset>("Assets/Text/a.txt", std::string("Demo")));
    AssetComponent::UnInitializeAll();
}

}
}
