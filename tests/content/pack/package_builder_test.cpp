#include "content/pack/package_builder.h"

#include "content/format/verify_helper.h"
#include "content/format/version_log.h"

#include "platform/crypto/ed25519.h"
#include "tests/content/pack/pack_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace Tolva::Pack {
namespace {

using PackTest::Bytes;

std::string Text(BuiltPackage const& package, std::string_view name)
{
    auto const* file = package.Find(name);
    EXPECT_NE(file, nullptr) << name;
    return file ? std::string(file->bytes.begin(), file->bytes.end()) : std::string();
}

BuiltPackage Build(PackTest::TinySource const& source, std::string const& json, PackSecrets secrets = {})
{
    auto pack = PackFile::Parse(json);
    EXPECT_TRUE(pack) << pack.GetError().message;
    auto built = BuildPackage(pack.Value(), { source.source, "2026-01-02 03:04:05", std::move(secrets) });
    EXPECT_TRUE(built) << built.GetError().message;
    return std::move(built).Value();
}

TEST(PackageBuilder, ChecksumIsCrc32Mpeg2)
{
    EXPECT_EQ(VerifyHelper::GetCRC32(Bytes("123456789")), 0x0376E6E7u);
    EXPECT_EQ(VerifyHelper::GetCRC32({}), 0xFFFFFFFFu);
}

TEST(PackageBuilder, TinyPackageManifestsAndVersionLog)
{
    PackTest::TinySource source;
    auto package = Build(source, PackTest::kTinyPackJson);

    std::vector<std::string> names;
    for (auto const& file : package.files)
        names.push_back(file.name);
    EXPECT_EQ(names, (std::vector<std::string> { "DependLogs.txt", "FileLogs.txt", "GroupLogs.txt", "VersionLogs.txt", "common.bundle", "shader_demo", "text_a.bundle", "text_b.bundle", "ui.bundle" }));

    EXPECT_EQ(Text(package, "FileLogs.txt"),
        "<Assets/Text/a.txt|text_a.bundle|common>\n"
        "<Assets/Text/b.txt|text_b.bundle|common|Assets/UI/>\n");
    EXPECT_EQ(Text(package, "DependLogs.txt"), "<common|common.bundle>\n");
    EXPECT_EQ(Text(package, "GroupLogs.txt"), "<Assets/UI/|ui.bundle|common>\n");

    // Every bundle file, the shader bundle included, with the size and CRC of its bytes.
    std::string expected = "2026-01-02 03:04:05|7|false\n";
    for (auto const* name : { "common.bundle", "shader_demo", "text_a.bundle", "text_b.bundle", "ui.bundle" }) {
        auto const& bytes = package.Find(name)->bytes;
        expected += std::string(name) + "|" + std::to_string(bytes.size()) + "|" + std::to_string(VerifyHelper::GetCRC32(bytes)) + "\n";
    }
    auto versionLog = Text(package, "VersionLogs.txt");
    EXPECT_EQ(versionLog, expected);
    auto header = versionLog.substr(0, versionLog.find('\n'));
    EXPECT_EQ(ReadHeaderVersion(header, true).Value(), 7);
    EXPECT_EQ(ReadPackageType(header.substr(header.rfind('|') + 1)), PackageType::Normal);
    auto line = versionLog.substr(header.size() + 1, versionLog.find('\n', header.size() + 1) - header.size() - 1);
    auto entry = ReadVersionLogEntry(line);
    ASSERT_TRUE(entry) << entry.GetError().message;
    EXPECT_EQ(entry->FileName, "common.bundle");
    EXPECT_EQ(entry->Size, int64_t(package.Find("common.bundle")->bytes.size()));
    EXPECT_EQ(entry->Crc, VerifyHelper::GetCRC32(package.Find("common.bundle")->bytes));

    // An entry goes in under its asset path, with the source bytes and the declared type.
    ASSERT_EQ(package.bundles.size(), 5u);
    auto const& text = package.bundles[2];
    ASSERT_EQ(text.file, "text_a.bundle");
    ASSERT_EQ(text.entries.size(), 1u);
    EXPECT_EQ(text.entries[0].path, "Assets/Text/a.txt");
    EXPECT_EQ(text.entries[0].data, Bytes("alpha"));
    EXPECT_EQ(package.bundles[4].entries[0].type, Engine::AssetType::Template);
    EXPECT_EQ(package.bundles[1].entries[0].type, Engine::AssetType::Shader);
    Engine::AssetBundleWriter writer;
    writer.Add("Assets/Text/a.txt", Engine::AssetType::TextAsset, Bytes("alpha"));
    EXPECT_EQ(package.Find("text_a.bundle")->bytes, writer.Build());
}

TEST(PackageBuilder, XorKeyProtectsEveryBundleFileAndTheLogListsTheProtectedBytes)
{
    PackTest::TinySource source;
    auto json = PackTest::kTinyPackJson;
    json.insert(json.rfind('}'), R"(, "xorKey": { "env": "UNUSED_HERE" })");
    auto plain = Build(source, PackTest::kTinyPackJson);
    auto protectedPackage = Build(source, json, { .xorKey = "Kĥy\xe2\x82\xac" });
    std::u16string const key = u"Kĥy€";

    for (auto const& file : plain.files) {
        auto const& written = protectedPackage.Find(file.name)->bytes;
        if (file.name.ends_with(".txt")) {
            if (file.name != "VersionLogs.txt") {
                EXPECT_EQ(written, file.bytes) << file.name << ": manifests stay plain";
            }
            continue;
        }
        ASSERT_EQ(written.size(), file.bytes.size());
        EXPECT_NE(written, file.bytes) << file.name;
        auto restored = written;
        VerifyHelper::XorTransform(restored, key);
        EXPECT_EQ(restored, file.bytes) << file.name << ": the transform is its own inverse";
        auto line = file.name + "|" + std::to_string(written.size()) + "|" + std::to_string(VerifyHelper::GetCRC32(written)) + "\n";
        EXPECT_NE(Text(protectedPackage, "VersionLogs.txt").find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Text(protectedPackage, "VersionLogs.txt").substr(0, 28), "2026-01-02 03:04:05|7|true\nc");

    // The low byte of each key character counts: "ĥ" (U+0125) acts as "%" (U+0025).
    auto bytes = plain.Find("ui.bundle")->bytes;
    auto viaLowBytes = bytes;
    VerifyHelper::XorTransform(bytes, key);
    VerifyHelper::XorTransform(viaLowBytes, u"K%y\u00ac");
    EXPECT_EQ(bytes, viaLowBytes);
}

TEST(PackageBuilder, HotAssemblyIsEncryptedWithItsSymbolsAndSignatureBeside)
{
    PackTest::TinySource source;
    std::string dll = "MZ\x90" + std::string(4093, 'x'); // 4096 bytes
    source.dir.Write("src/bin/HotUpdateScripts.dll", dll);
    source.dir.Write("src/bin/HotUpdateScripts.dll.mdb", "symbols");
    auto json = PackTest::kTinyPackJson;
    json.insert(json.rfind('}'), R"(, "hotAssembly": { "dll": "bin/HotUpdateScripts.dll", "symbols": "bin/HotUpdateScripts.dll.mdb",
        "aesKey": { "env": "K" }, "signingKey": { "env": "S" } })");
    auto pair = Crypto::GenerateEd25519KeyPair();
    ASSERT_TRUE(pair);
    auto privatePem = Crypto::EncodeEd25519PrivateKey(pair->privateKey, Crypto::KeyFormat::Pem).Value();
    auto publicPem = Crypto::EncodeEd25519PublicKey(pair->publicKey, Crypto::KeyFormat::Pem).Value();
    std::string const aesKey = "0123456789abcdef";
    auto package = Build(source, json, { .aesKey = aesKey, .signingKeyPem = privatePem });

    auto only = [&](std::string_view file) -> BundleEntry const& {
        auto bundle = std::find_if(package.bundles.begin(), package.bundles.end(), [&](auto const& b) { return b.file == file; });
        EXPECT_NE(bundle, package.bundles.end()) << file;
        EXPECT_NE(package.Find(file), nullptr) << file;
        EXPECT_EQ(bundle->entries.size(), 1u) << file;
        return bundle->entries.at(0);
    };
    auto fileLogs = Text(package, "FileLogs.txt");
    EXPECT_NE(fileLogs.find("<Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes|hotupdatescripts>\n"), std::string::npos);
    EXPECT_NE(fileLogs.find("<Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes.sig|hotupdatescripts_sig>\n"), std::string::npos);
    EXPECT_NE(fileLogs.find("<Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes|hotupdatescripts_pdb>\n"), std::string::npos);
    auto const& encrypted = only("hotupdatescripts");
    auto const& signature = only("hotupdatescripts_sig");
    auto const& symbols = only("hotupdatescripts_pdb");
    EXPECT_EQ(encrypted.path, "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes");
    EXPECT_EQ(symbols.path, "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes");
    EXPECT_EQ(signature.path, "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes.sig");
    for (auto const* entry : { &encrypted, &symbols, &signature })
        EXPECT_EQ(entry->type, Engine::AssetType::TextAsset);

    EXPECT_EQ(encrypted.data.size(), 4112u) << "PKCS#7 adds a whole block to 4096 bytes";
    EXPECT_EQ(PackTest::AesEcbDecrypt(encrypted.data, aesKey), Bytes(dll));
    EXPECT_EQ(symbols.data, Bytes("symbols"));
    ASSERT_EQ(signature.data.size(), 64u);
    EXPECT_TRUE(PackTest::Ed25519Verify(publicPem, encrypted.data, signature.data));
    EXPECT_FALSE(PackTest::Ed25519Verify(publicPem, Bytes(dll), signature.data)) << "the cipher text is what is signed";
    auto other = Crypto::GenerateEd25519KeyPair();
    auto otherPem = Crypto::EncodeEd25519PublicKey(other->publicKey, Crypto::KeyFormat::Pem).Value();
    EXPECT_FALSE(PackTest::Ed25519Verify(otherPem, encrypted.data, signature.data));

    auto pack = PackFile::Parse(json);
    auto badKey = BuildPackage(pack.Value(), { source.source, "t", { .aesKey = aesKey, .signingKeyPem = "-----BEGIN PRIVATE KEY-----\nnot a key\n" } });
    ASSERT_FALSE(badKey);
    EXPECT_EQ(badKey.GetError().message.rfind("signing key: ", 0), 0u) << badKey.GetError().message;
}

TEST(PackageBuilder, SpritesCarryTheirRectangleAndPivotBeforeThePng)
{
    PackTest::TinySource source;
    auto png = PackTest::Png(4, 2);
    source.dir.Write("src/img/icon.png", png);
    auto json = PackTest::kTinyPackJson;
    json.insert(json.find("\n  ],"), R"(, { "file": "img.ab", "record": "group", "groupKey": "Assets/Img/", "assets": [
        { "path": "Assets/Img/whole.png", "source": "img/icon.png", "type": "sprite" },
        { "path": "Assets/Img/part.png", "source": "img/icon.png", "type": "sprite", "rect": [1, 0, 2, 2], "pivot": [0, 1] },
        { "path": "Assets/Img/tex.png", "source": "img/icon.png", "type": "texture" } ] })");
    auto package = Build(source, json);
    auto const& entries = package.bundles[1].entries;
    ASSERT_EQ(package.bundles[1].file, "img.ab");
    auto header = [](std::array<float, 6> values) {
        std::vector<uint8_t> out { 'V', 'S', 'P', 'R' };
        for (float value : values) {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(bits >> (8 * i)));
        }
        return out;
    };
    auto withPng = [&](std::vector<uint8_t> bytes) {
        bytes.insert(bytes.end(), png.begin(), png.end());
        return bytes;
    };
    ASSERT_EQ(entries.size(), 3u) << "in asset-path order";
    EXPECT_EQ(entries[0].path, "Assets/Img/part.png");
    EXPECT_EQ(entries[0].data, withPng(header({ 1, 0, 2, 2, 0, 1 })));
    EXPECT_EQ(entries[1].path, "Assets/Img/tex.png");
    EXPECT_EQ(entries[1].data, Bytes(png));
    EXPECT_EQ(entries[2].data, withPng(header({ 0, 0, 4, 2, 0.5f, 0.5f })));

    json.replace(json.find("[1, 0, 2, 2]"), 12, "[3, 0, 2, 2]");
    auto pack = PackFile::Parse(json);
    ASSERT_TRUE(pack);
    auto outside = BuildPackage(pack.Value(), { source.source, "t", {} });
    ASSERT_FALSE(outside);
    EXPECT_NE(outside.GetError().message.find("\"Assets/Img/part.png\" (source \"img/icon.png\") cannot be read by the engine"), std::string::npos) << outside.GetError().message;
    EXPECT_NE(outside.GetError().message.find("sprite rectangle lies outside its 4x2 image"), std::string::npos) << outside.GetError().message;
}

TEST(PackageBuilder, SourcesThatCannotBeUsed)
{
    PackTest::TinySource source;
    source.dir.Write("src/img/not.png", "GIF89a");
    source.dir.Write("src/bin/H.dll", "not a PE image");
    auto withBundle = [](std::string const& asset) {
        auto json = PackTest::kTinyPackJson;
        json.insert(json.find("\n  ],"), R"(, { "file": "x.ab", "record": "file", "assets": [ )" + asset + " ] }");
        return json;
    };
    auto assembly = PackTest::kTinyPackJson;
    assembly.insert(assembly.rfind('}'), R"(, "hotAssembly": { "dll": "bin/H.dll", "aesKey": { "env": "K" } })");
    struct Case {
        std::string json;
        PackSecrets secrets;
        char const* error;
    };
    Case const cases[] = {
        { withBundle(R"({ "path": "Assets/X/gone.txt", "source": "text/gone.txt", "type": "text" })"), {}, "asset \"Assets/X/gone.txt\" source \"text/gone.txt\": no such file" },
        { withBundle(R"({ "path": "Assets/X/a.png", "source": "img/not.png", "type": "texture" })"), {}, "(source \"img/not.png\") cannot be read by the engine: " },
        { withBundle(R"({ "path": "Assets/X/a.wav", "source": "text/a.txt", "type": "audio" })"), {}, "\"Assets/X/a.wav\" (source \"text/a.txt\") cannot be read by the engine" },
        { withBundle(R"({ "path": "Assets/X/s.scene", "source": "text/a.txt", "type": "scene" })"), {}, "(Scene): not valid JSON" },
        { assembly, { .aesKey = "0123456789abcdef" }, "not an assembly" },
    };
    for (auto const& c : cases) {
        auto pack = PackFile::Parse(c.json);
        ASSERT_TRUE(pack) << pack.GetError().message;
        auto built = BuildPackage(pack.Value(), { source.source, "t", c.secrets });
        ASSERT_FALSE(built) << c.error;
        EXPECT_NE(built.GetError().message.find(c.error), std::string::npos) << built.GetError().message;
    }

    source.dir.Write("src/bin/H.dll", "MZ fine");
    auto pack = PackFile::Parse(assembly);
    for (auto const* key : { "short", "0123456789abcdef0" }) {
        auto built = BuildPackage(pack.Value(), { source.source, "t", { .aesKey = key } });
        ASSERT_FALSE(built);
        EXPECT_NE(built.GetError().message.find("16, 24 or 32 bytes"), std::string::npos) << built.GetError().message;
        EXPECT_EQ(built.GetError().message.find(key), std::string::npos) << "the key is never shown";
    }
}

}
}
