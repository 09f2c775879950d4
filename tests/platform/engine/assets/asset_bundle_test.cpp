#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/scenes/scene_source.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/unobserved_errors.h"
#include "platform/engine/runtime.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace Engine;
using TestMedia::Bytes;

constexpr char kScenePath[] = "Assets/Scenes/Game.unity";
constexpr char kSceneJson[] = R"({"objects":[{"id":1,"name":"Main Camera","active":true}]})";

std::vector<uint8_t> const kPixels { 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120 };
std::vector<int16_t> const kSamples { 0, -1, 32767, -32768, 1234, -4321 };

// One entry of each kind, plus an empty one and binary text.
std::vector<uint8_t> FullBundle()
{
    AssetBundleWriter writer;
    std::vector<uint8_t> binary { 0x00, 0xFF, 0x80, 'a', 0x00 };
    writer.Add("Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes", AssetType::TextAsset, binary);
    writer.Add("Assets/Empty.txt", AssetType::TextAsset, {});
    writer.Add("Assets/UI/Icon.png", AssetType::Texture2D, TestMedia::EncodePng(3, 2, kPixels));
    std::vector<uint8_t> spritePixels(4 * 4 * 4, 200);
    writer.Add("Assets/UI/Button.png", AssetType::Sprite, AssetBundleWriter::SpritePayload(1, 1, 2, 3, 0.5f, 0, TestMedia::EncodePng(4, 4, spritePixels)));
    writer.Add("Assets/Shaders/Sprite.shader", AssetType::Shader, Bytes("Shader \"Sprites/Default\" {}"));
    writer.Add("Assets/Audio/Click.wav", AssetType::AudioClip, TestMedia::EncodeWav(2, 22050, kSamples));
    writer.Add(kScenePath, AssetType::Scene, Bytes(kSceneJson));
    writer.Add("Assets/Prefabs/Enemy.prefab", AssetType::Template, Bytes(R"({"objects":[{"id":1,"name":"Enemy"}]})"));
    return writer.Build();
}

std::vector<uint8_t> SmallBundle(std::string_view text = "hello")
{
    AssetBundleWriter writer;
    writer.Add("Assets/a.txt", AssetType::TextAsset, Bytes(text));
    writer.Add("Assets/b.txt", AssetType::TextAsset, Bytes("second"));
    return writer.Build();
}

class AssetBundleTest : public testing::Test {
protected:
    void SetUp() override { _liveAtStart = Object::LiveCount(); }
    void TearDown() override
    {
        AssetBundle::UnloadAllAssetBundles(true);
        EXPECT_EQ(Object::LiveCount(), _liveAtStart) << "objects outlived their bundles";
    }

private:
    size_t _liveAtStart = 0;
};

TEST_F(AssetBundleTest, EveryAssetTypeRoundTripsThroughWriterAndReader)
{
    auto bytes = FullBundle();
    EXPECT_EQ(bytes, FullBundle()) << "the writer is not deterministic";
    auto bundle = AssetBundle::LoadFromMemory(bytes, "full.ab").Value();
    EXPECT_EQ(bundle->name, "full.ab");
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string> { "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes", "Assets/Empty.txt", "Assets/UI/Icon.png", "Assets/UI/Button.png", "Assets/Shaders/Sprite.shader", "Assets/Audio/Click.wav", kScenePath, "Assets/Prefabs/Enemy.prefab" }));
    EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string> { kScenePath });
    EXPECT_TRUE(bundle->Contains("Assets/UI/Icon.png"));
    EXPECT_FALSE(bundle->Contains("Assets/UI/icon.png"));

    auto* text = dynamic_cast<TextAsset*>(bundle->LoadAsset("Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->name, "HotUpdateScripts");
    EXPECT_EQ(text->bytes, (std::vector<uint8_t> { 0x00, 0xFF, 0x80, 'a', 0x00 }));
    EXPECT_EQ(text->text().size(), 5u);
    auto* empty = dynamic_cast<TextAsset*>(bundle->LoadAsset("Assets/Empty.txt", AssetType::TextAsset));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes.empty());

    auto* texture = dynamic_cast<Texture2D*>(bundle->LoadAsset("Assets/UI/Icon.png", AssetType::Texture2D));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->name, "Icon");
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->pixels, kPixels);

    auto* sprite = dynamic_cast<Sprite*>(bundle->LoadAsset("Assets/UI/Button.png"));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture.width, 4);
    EXPECT_EQ(sprite->texture.pixels, std::vector<uint8_t>(64, 200));
    EXPECT_EQ((std::array { sprite->rectX, sprite->rectY, sprite->rectWidth, sprite->rectHeight, sprite->pivotX, sprite->pivotY }), (std::array { 1.f, 1.f, 2.f, 3.f, 0.5f, 0.f }));

    auto* shader = dynamic_cast<Shader*>(bundle->LoadAsset("Assets/Shaders/Sprite.shader"));
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->source, "Shader \"Sprites/Default\" {}");

    auto* clip = dynamic_cast<AudioClip*>(bundle->LoadAsset("Assets/Audio/Click.wav", AssetType::AudioClip));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frequency, 22050);
    EXPECT_EQ(clip->samples, 3);
    EXPECT_EQ(clip->data, kSamples);
    EXPECT_FLOAT_EQ(clip->length(), 3.f / 22050);

    auto* scene = dynamic_cast<SceneAsset*>(bundle->LoadAsset(kScenePath, AssetType::Scene));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->json, kSceneJson);
    auto* enemy = dynamic_cast<TemplateObject*>(bundle->LoadAsset("Assets/Prefabs/Enemy.prefab", AssetType::Template));
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->name, "Enemy");
    EXPECT_NE(enemy->json.find("\"Enemy\""), std::string::npos);

    // The same object every time; a load of the wrong type or an unknown name gets none.
    EXPECT_EQ(bundle->LoadAsset("Assets/UI/Icon.png"), texture);
    EXPECT_EQ(bundle->LoadAsset("Assets/UI/Icon.png", AssetType::Any), texture);
    EXPECT_EQ(bundle->LoadAsset("Assets/UI/Icon.png", AssetType::Sprite), nullptr);
    EXPECT_EQ(bundle->LoadAsset("Assets/UI/Button.png", AssetType::Texture2D), nullptr);
    EXPECT_EQ(bundle->LoadAsset("Assets/Missing.png"), nullptr);
}

TEST_F(AssetBundleTest, UnloadWithAssetsReleasesThemAndWithoutKeepsThem)
{
    auto* bundle = AssetBundle::LoadFromMemory(FullBundle(), "full.ab").Value();
    Ref<AssetBundle> bundleRef(bundle);
    Ref<Asset> texture(bundle->LoadAsset("Assets/UI/Icon.png"));
    Ref<Asset> clip(bundle->LoadAsset("Assets/Audio/Click.wav"));
    ASSERT_TRUE(texture && clip);
    bundle->Unload(true);
    EXPECT_FALSE(bundleRef);
    EXPECT_FALSE(texture);
    EXPECT_FALSE(clip);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

    // Without the assets: they live on, the name is free, a reload gives new objects.
    size_t live = Object::LiveCount();
    bundle = AssetBundle::LoadFromMemory(FullBundle(), "full.ab").Value();
    Ref<Texture2D> kept(dynamic_cast<Texture2D*>(bundle->LoadAsset("Assets/UI/Icon.png")));
    bundle->Unload(false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pixels, kPixels);
    EXPECT_EQ(Object::LiveCount(), live + 1);
    auto* again = AssetBundle::LoadFromMemory(FullBundle(), "full.ab").Value();
    EXPECT_NE(again->LoadAsset("Assets/UI/Icon.png"), kept.Get());
    EXPECT_TRUE(kept);

    AssetBundle::UnloadAllAssetBundles(true);
    EXPECT_FALSE(kept);
}

TEST_F(AssetBundleTest, ABundleNameLoadsOnceAtATime)
{
    auto* first = AssetBundle::LoadFromMemory(SmallBundle(), "ui.ab").Value();
    auto second = AssetBundle::LoadFromMemory(SmallBundle(), "ui.ab");
    ASSERT_FALSE(second);
    EXPECT_NE(second.GetError().message.find("'ui.ab'"), std::string::npos);
    EXPECT_NE(second.GetError().message.find("same name"), std::string::npos);
    EXPECT_TRUE(AssetBundle::LoadFromMemory(SmallBundle(), "other.ab"));

    // A pending creation holds its name as well.
    first->Unload(true);
    auto pending = AssetBundle::LoadFromMemoryAsync(SmallBundle(), "ui.ab");
    auto clash = AssetBundle::LoadFromMemoryAsync(SmallBundle(), "ui.ab");
    EXPECT_FALSE(AssetBundle::LoadFromMemory(SmallBundle(), "ui.ab"));
    Tasks::BlockOn(clash->Completion());
    EXPECT_EQ(clash->assetBundle(), nullptr);
    EXPECT_NE(clash->error().find("same name"), std::string::npos);
    Tasks::BlockOn(pending->Completion());
    ASSERT_TRUE(pending->assetBundle());
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 2u);
}

TEST_F(AssetBundleTest, ACompletionCallbackThatThrowsIsReportedAndTheFramesGoOn)
{
    std::vector<std::string> reported;
    Tasks::ScopedUnobservedHandler handler([&](std::exception_ptr error) { reported.push_back(Tasks::DescribeError(error)); });
    auto first = AssetBundle::LoadFromMemoryAsync(SmallBundle("first"), "first.ab");
    auto second = AssetBundle::LoadFromMemoryAsync(SmallBundle("second"), "second.ab");
    // A library call that throws, inside a callback that the main-thread queue runs.
    first->OnCompleted([] { (void)std::filesystem::file_size("/proc/self/velmor-missing"); });
    bool secondCompleted = false;
    second->OnCompleted([&] { secondCompleted = true; });
    Tasks::MainThread::RunUntil([&] { return first->isDone() && secondCompleted; });
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(first->assetBundle());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("velmor-missing"), std::string::npos) << reported[0];
    // The frames go on.
    Runtime::Step(0.02f);
    Runtime::Step(0.02f);
}

TEST_F(AssetBundleTest, AsynchronousCreationCompletesOnceFromTheQueue)
{
    int completions = 0;
    auto request = AssetBundle::LoadFromMemoryAsync(FullBundle(), "full.ab");
    request->OnCompleted([&] { ++completions; });
    EXPECT_FALSE(request->isDone());
    EXPECT_LT(request->progress(), 1.f);
    Tasks::BlockOn(request->Completion());
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->progress(), 1.f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(request->error().empty());
    auto* bundle = request->assetBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*> { bundle });
    EXPECT_TRUE(bundle->LoadAsset("Assets/UI/Icon.png", AssetType::Texture2D));
    Tasks::MainThread::Drain();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(request->Completion().IsCompleted());

    // A damaged file fails the request, registers nothing and frees the name.
    auto damaged = FullBundle();
    damaged.resize(damaged.size() - 1);
    auto failed = AssetBundle::LoadFromMemoryAsync(damaged, "damaged.ab");
    Tasks::BlockOn(failed->Completion());
    EXPECT_EQ(failed->assetBundle(), nullptr);
    EXPECT_NE(failed->error().find("asset bundle 'damaged.ab': truncated"), std::string::npos) << failed->error();
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    EXPECT_TRUE(AssetBundle::LoadFromMemory(FullBundle(), "damaged.ab"));
}

// The loaders take the bundle from a pending creation and wait for its completion separately: the
// bundle must exist at once, and the completion must still come, once, later.
TEST_F(AssetBundleTest, ForcedFinishOfAPendingCreation)
{
    enum class When { AtOnce, WhileThePoolWorks, AfterThePoolFinished };
    for (auto when : { When::AtOnce, When::WhileThePoolWorks, When::AfterThePoolFinished }) {
        SCOPED_TRACE(int(when));
        std::vector<uint8_t> bytes = FullBundle();
        if (when == When::WhileThePoolWorks) {
            // Big enough that the pool is usually still decoding when the main thread asks.
            AssetBundleWriter writer;
            writer.Add("big.png", AssetType::Texture2D, TestMedia::EncodePng(1024, 1024, std::vector<uint8_t>(1024 * 1024 * 4, 7)));
            bytes = writer.Build();
        }
        auto request = AssetBundle::LoadFromMemoryAsync(bytes, "forced.ab");
        int completions = 0;
        request->OnCompleted([&] { ++completions; });
        if (when == When::WhileThePoolWorks)
            while (request->progress() == 0.f)
                std::this_thread::yield();
        if (when == When::AfterThePoolFinished)
            while (request->progress() < 0.99f)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));

        auto* bundle = request->assetBundle();
        ASSERT_TRUE(bundle);
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->progress(), 1.f);
        EXPECT_EQ(completions, 0) << "completion must come from the queue, not from inside the forcing call";
        EXPECT_EQ(request->assetBundle(), bundle);
        Tasks::BlockOn(request->Completion());
        Tasks::MainThread::Drain();
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(request->assetBundle(), bundle);
        EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*> { bundle });
        bundle->Unload(true);
    }
}

TEST_F(AssetBundleTest, AsynchronousAssetLoads)
{
    auto* bundle = AssetBundle::LoadFromMemory(FullBundle(), "full.ab").Value();
    auto request = bundle->LoadAssetAsync("Assets/Audio/Click.wav", AssetType::AudioClip);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->progress(), 0.f);
    Tasks::BlockOn(request->Completion());
    EXPECT_TRUE(request->isDone());
    ASSERT_TRUE(request->asset());
    EXPECT_EQ(request->asset(), bundle->LoadAsset("Assets/Audio/Click.wav"));

    auto wrongType = bundle->LoadAssetAsync("Assets/Audio/Click.wav", AssetType::Shader);
    Tasks::BlockOn(wrongType->Completion());
    EXPECT_EQ(wrongType->asset(), nullptr);

    // Asking for the asset before the drain loads it at once; the completion still comes once.
    auto forced = bundle->LoadAssetAsync("Assets/UI/Icon.png");
    int completions = 0;
    forced->OnCompleted([&] { ++completions; });
    EXPECT_EQ(forced->asset(), bundle->LoadAsset("Assets/UI/Icon.png"));
    EXPECT_EQ(completions, 0);
    Tasks::MainThread::Drain();
    EXPECT_EQ(completions, 1);

    // A bundle unloaded before the request finished leaves it with no asset.
    auto orphan = bundle->LoadAssetAsync("Assets/Shaders/Sprite.shader");
    bundle->Unload(true);
    Tasks::BlockOn(orphan->Completion());
    EXPECT_EQ(orphan->asset(), nullptr);
}

TEST_F(AssetBundleTest, LoadedBundlesAreASceneSource)
{
    EXPECT_FALSE(FindSceneInSources(kScenePath));
    auto* bundle = AssetBundle::LoadFromMemory(FullBundle(), "scenes.ab").Value();
    auto* other = AssetBundle::LoadFromMemory(SmallBundle(), "small.ab").Value();
    EXPECT_EQ(FindSceneInSources(kScenePath), kSceneJson);
    EXPECT_EQ(*bundle->SceneText(kScenePath), kSceneJson);
    EXPECT_EQ(other->SceneText(kScenePath), nullptr);
    // Only scene entries, by their exact name or their bare name; reading creates no asset.
    EXPECT_FALSE(FindSceneInSources("Assets/Prefabs/Enemy.prefab"));
    EXPECT_FALSE(FindSceneInSources("Enemy"));
    EXPECT_EQ(FindSceneInSources("Game"), kSceneJson);
    EXPECT_FALSE(FindSceneInSources("Scenes/Game"));
    EXPECT_FALSE(FindSceneInSources("game"));
    size_t live = Object::LiveCount();
    EXPECT_TRUE(FindSceneInSources(kScenePath));
    EXPECT_EQ(Object::LiveCount(), live);
    // A loaded scene asset does not change what the source reads.
    ASSERT_TRUE(bundle->LoadAsset(kScenePath));
    EXPECT_EQ(FindSceneInSources(kScenePath), kSceneJson);
    bundle->Unload(false);
    EXPECT_FALSE(FindSceneInSources(kScenePath));
}

}
