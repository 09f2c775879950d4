#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/assets/asset_bundle_format.h"
#include "platform/tasks/block_on.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace Engine;
using TestMedia::Bytes;

// Two entries: "Assets/a.txt" (text, 5 bytes) and "Assets/b.png" (texture).
std::vector<uint8_t> Sample()
{
    AssetBundleWriter writer;
    writer.Add("Assets/a.txt", AssetType::TextAsset, Bytes("hello"));
    writer.Add("Assets/b.png", AssetType::Texture2D, TestMedia::EncodePng(2, 2, std::vector<uint8_t>(16, 9)));
    return writer.Build();
}

// Offsets inside Sample(): each table record is 24 fixed bytes and a 12-byte name.
constexpr size_t kEntry0 = BundleFormat::kHeaderSize;
constexpr size_t kEntry1 = kEntry0 + BundleFormat::kEntryFixedSize + 12;
constexpr size_t kTableEnd = kEntry1 + BundleFormat::kEntryFixedSize + 12;

void Reseal(std::vector<uint8_t>& file)
{
    BundleFormat::WriteU32(file.data() + BundleFormat::kChecksumOffset, BundleFormat::Checksum(file));
}

struct Damage {
    char const* what;
    std::function<void(std::vector<uint8_t>&)> apply; // on Sample(); the checksum is redone after
    bool reseal;
    char const* says;
};

Damage const kDamages[] = {
    { "empty file", [](auto& f) { f.clear(); }, false, "truncated: 0 bytes, shorter than the 24-byte header" },
    { "cut in the header", [](auto& f) { f.resize(23); }, false, "shorter than the 24-byte header" },
    { "bad magic", [](auto& f) { f[0] = 'X'; }, false, "not an asset bundle (bad magic)" },
    { "XOR-protected, not decrypted", [](auto& f) { for (auto& b : f) b ^= 'k'; }, false, "bad magic" },
    { "future version", [](auto& f) { BundleFormat::WriteU32(f.data() + 4, 2); }, false, "format version 2 is not supported" },
    { "last byte cut", [](auto& f) { f.pop_back(); }, false, "truncated: " },
    { "cut in the table", [](auto& f) { f.resize(kEntry1 + 3); }, false, "truncated: " },
    { "trailing bytes", [](auto& f) { f.push_back(0); f.push_back(0); }, false, "2 bytes after the end of the bundle" },
    { "flipped data byte", [](auto& f) { f[kTableEnd + 1] ^= 0x20; }, false, "checksum mismatch" },
    { "flipped table byte", [](auto& f) { f[kEntry0 + 30] ^= 0x01; }, false, "checksum mismatch" },
    { "absurd entry count", [](auto& f) { BundleFormat::WriteU32(f.data() + 8, 0xFFFFFFFF); }, true, "entry count 4294967295 does not fit" },
    { "empty name", [](auto& f) { BundleFormat::WriteU32(f.data() + kEntry0 + 4, 0); }, true, "entry 0 has an empty name" },
    { "overlong name", [](auto& f) { BundleFormat::WriteU32(f.data() + kEntry1 + 4, 5000); }, true, "name of 5000 bytes (at most 4096)" },
    { "name past the end", [](auto& f) { BundleFormat::WriteU32(f.data() + kEntry1 + 4, 4000); }, true, "entry table ends inside the name of entry 1" },
    { "name not UTF-8", [](auto& f) { f[kEntry0 + 24 + 7] = 0xFF; }, true, "entry 0 has a name that is not valid UTF-8" },
    { "name with NUL", [](auto& f) { f[kEntry1 + 24 + 2] = 0; }, true, "entry 1 has a name that is not valid UTF-8" },
    { "unknown type 0", [](auto& f) { BundleFormat::WriteU32(f.data() + kEntry0, 0); }, true, "entry 'Assets/a.txt' has unknown asset type 0" },
    { "unknown type 99", [](auto& f) { BundleFormat::WriteU32(f.data() + kEntry1, 99); }, true, "unknown asset type 99" },
    { "data inside the table", [](auto& f) { BundleFormat::WriteU64(f.data() + kEntry0 + 8, 10); }, true, "entry 'Assets/a.txt' (TextAsset): data at 10 of 5 bytes lies outside the data section" },
    { "data past the end", [](auto& f) { BundleFormat::WriteU64(f.data() + kEntry1 + 16, 1 << 20); }, true, "entry 'Assets/b.png' (Texture2D): data at" },
    { "size wraps around", [](auto& f) { BundleFormat::WriteU64(f.data() + kEntry1 + 16, std::numeric_limits<uint64_t>::max()); }, true, "lies outside the data section" },
    { "overlapping data", [](auto& f) { BundleFormat::WriteU64(f.data() + kEntry1 + 8, kTableEnd + 2); }, true, "data of entries 'Assets/a.txt' and 'Assets/b.png' overlap" },
    { "duplicate name", [](auto& f) { f[kEntry1 + 24 + 7] = 'a'; f[kEntry1 + 24 + 9] = 't'; f[kEntry1 + 24 + 10] = 'x'; f[kEntry1 + 24 + 11] = 't'; }, true, "entry name 'Assets/a.txt' appears more than once" },
    { "texture data damaged", [](auto& f) { f[f.size() - 20] ^= 0xFF; }, true, "entry 'Assets/b.png' (Texture2D): PNG" },
};

TEST(AssetBundleDamage, EveryDamageFailsCleanlyWithItsReason)
{
    size_t live = Object::LiveCount();
    for (auto const& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        auto file = Sample();
        damage.apply(file);
        if (damage.reseal)
            Reseal(file);
        auto result = AssetBundle::LoadFromMemory(file, "damaged.ab");
        ASSERT_FALSE(result);
        auto const& message = result.GetError().message;
        EXPECT_TRUE(message.starts_with("asset bundle 'damaged.ab': ")) << message;
        EXPECT_NE(message.find(damage.says), std::string::npos) << message;

        // The same through the pool.
        auto request = AssetBundle::LoadFromMemoryAsync(file, "damaged.ab");
        Tasks::BlockOn(request->Completion());
        EXPECT_EQ(request->assetBundle(), nullptr);
        EXPECT_EQ(request->error(), message);

        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
        EXPECT_EQ(Object::LiveCount(), live);
    }
    // Every damage above hits a bundle that loads when left alone.
    auto intact = AssetBundle::LoadFromMemory(Sample(), "damaged.ab");
    ASSERT_TRUE(intact);
    AssetBundle::UnloadAllAssetBundles(true);
}

TEST(AssetBundleDamage, BadPayloadsNameTheirEntry)
{
    auto png = TestMedia::EncodePng(4, 4, std::vector<uint8_t>(64, 1));
    auto truncatedPng = std::vector<uint8_t>(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    auto sprite = [&](float x, float y, float w, float h, float px) { return AssetBundleWriter::SpritePayload(x, y, w, h, px, 0.5f, png); };
    struct Row {
        AssetType type;
        std::vector<uint8_t> data;
        char const* says;
    };
    Row const rows[] = {
        { AssetType::Texture2D, Bytes("GIF89a not a png"), "(Texture2D): not a PNG file" },
        { AssetType::Texture2D, truncatedPng, "(Texture2D): PNG" },
        { AssetType::Texture2D, {}, "(Texture2D): not a PNG file" },
        { AssetType::Sprite, png, "(Sprite): sprite header missing" },
        { AssetType::Sprite, sprite(0, 0, 4, 4, std::numeric_limits<float>::quiet_NaN()), "not a finite number" },
        { AssetType::Sprite, sprite(1, 0, 4, 4, 0.5f), "sprite rectangle lies outside its 4x4 image" },
        { AssetType::Sprite, sprite(0, 0, -1, 4, 0.5f), "sprite rectangle lies outside" },
        { AssetType::Sprite, AssetBundleWriter::SpritePayload(0, 0, 1, 1, 0, 0, truncatedPng), "(Sprite): PNG" },
        { AssetType::AudioClip, Bytes("RIFF....WAVEjunk"), "(AudioClip): WAV" },
        { AssetType::AudioClip, {}, "(AudioClip): WAV file lacks the RIFF/WAVE header" },
        { AssetType::Scene, Bytes("{\"objects\": [1, 2"), "(Scene): not valid JSON" },
        { AssetType::Scene, {}, "(Scene): not valid JSON" },
        { AssetType::Template, Bytes("<prefab/>"), "(Template): not valid JSON" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.says);
        AssetBundleWriter writer;
        writer.Add("Assets/ok.txt", AssetType::TextAsset, Bytes("fine"));
        writer.Add("Assets/bad entry", row.type, row.data);
        auto result = AssetBundle::LoadFromMemory(writer.Build(), "payloads.ab");
        ASSERT_FALSE(result);
        auto const& message = result.GetError().message;
        EXPECT_TRUE(message.starts_with("asset bundle 'payloads.ab': entry 'Assets/bad entry' (")) << message;
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    }
}

TEST(AssetBundleDamage, ImagesThatWouldTakeTooMuchMemoryFailBeforeDecoding)
{
    // A plain 8192x8192 image packs into some 8 KiB of PNG and decodes to 256 MiB; the headers here
    // only claim that size (their checksum no longer matches), which is all the budget looks at.
    auto huge = TestMedia::EncodePng(1, 1, { 1, 2, 3, 4 });
    BundleFormat::WriteU32(huge.data() + 16, 0x00200000); // 8192, big-endian
    BundleFormat::WriteU32(huge.data() + 20, 0x00200000);
    auto bundle = [&](int images) {
        AssetBundleWriter writer;
        for (int i = 0; i < images; ++i) {
            auto name = "Assets/big" + std::to_string(i) + ".png";
            if (i % 2)
                writer.Add(name, AssetType::Sprite, AssetBundleWriter::SpritePayload(0, 0, 1, 1, 0.5f, 0.5f, huge));
            else
                writer.Add(name, AssetType::Texture2D, huge);
        }
        return writer.Build();
    };
    auto tooMuch = AssetBundle::LoadFromMemory(bundle(5), "huge.ab");
    ASSERT_FALSE(tooMuch);
    EXPECT_EQ(tooMuch.GetError().message, "asset bundle 'huge.ab': its images would take 1342177280 bytes decoded, more than the 1073741824 allowed for one bundle");
    // Exactly the limit passes the budget and reaches the decoder, which refuses the damaged header.
    auto atLimit = AssetBundle::LoadFromMemory(bundle(4), "huge.ab");
    ASSERT_FALSE(atLimit);
    EXPECT_NE(atLimit.GetError().message.find("entry 'Assets/big0.png' (Texture2D): PNG header unreadable"), std::string::npos) << atLimit.GetError().message;
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST(AssetBundleDamage, EdgesThatAreFine)
{
    // No entries; entries of zero bytes at the same offset; multi-byte UTF-8 names.
    AssetBundleWriter none;
    auto* empty = AssetBundle::LoadFromMemory(none.Build(), "empty.ab").Value();
    EXPECT_TRUE(empty->GetAllAssetNames().empty());
    AssetBundleWriter zeros;
    zeros.Add("a", AssetType::TextAsset, {});
    zeros.Add("资源/图标.txt", AssetType::TextAsset, {});
    zeros.Add("c", AssetType::Shader, Bytes("x"));
    auto* bundle = AssetBundle::LoadFromMemory(zeros.Build(), "zeros.ab").Value();
    EXPECT_EQ(bundle->LoadAsset("资源/图标.txt")->name, "图标");
    AssetBundle::UnloadAllAssetBundles(true);
}

}
