/*
 * Feeds pack descriptions in JSON to PackFile::Parse and checks what it refuses and what it adds.
 * Small builders paste together a valid document, so that a test can change one part and leave the
 * rest correct. The error table looks for a telling fragment in each message, while the later
 * tests follow a hot assembly into bundles of its own and show how override keys replace or add to
 * those in the pack file. The last test fixes how the shader bundle's name is derived from the
 * package name.
 */
#include "content/pack/pack_file.h"

#include <gtest/gtest.h>

namespace Tolva::Pack {
namespace {

// A pack file around one list of bundles (and optional extra top-level fields).
std::string PackJson(std::string const& bundles, std::string const& extra = "")
{
    // The arguments are pasted in as raw JSON with no escaping, which lets tests insert broken or
    // unknown parts. The comma is written only when there is an extra field, because a trailing
    // one would make the JSON itself invalid.
    return R"({ "package": "Main", "version": 1, "bundles": [)" + bundles + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

// `assets` is the inside of the array, so several assets are joined by the caller with commas and
// an empty string gives an empty array. `more` adds fields such as groupKey or dependencies.
std::string Bundle(std::string const& file, std::string const& record, std::string const& assets, std::string const& more = "")
{
    return R"({ "file": ")" + file + R"(", "record": ")" + record + R"(", "assets": [)" + assets + "]" + (more.empty() ? "" : ", " + more) + "}";
}

// The defaults describe a valid text asset, so a test that is about paths needs to give only the
// path.
std::string Asset(std::string const& path, std::string const& source = "a.txt", std::string const& type = "text")
{
    return R"({ "path": ")" + path + R"(", "source": ")" + source + R"(", "type": ")" + type + R"(" })";
}

TEST(PackFile, BadPackFilesGiveClearErrors)
{
    auto const text = Asset("Assets/T/a.txt");
    // A correct bundle for the cases whose fault lies elsewhere, so that the expected error is not
    // hidden by another one.
    auto const fileBundle = Bundle("t.ab", "file", text);
    struct Case {
        char const* name;
        std::string json;
        // A fragment of the message, chosen to name the faulty field or value; the words around it
        // can change without breaking the test.
        char const* error;
    };
    // Several cases sit one step past a limit: version 2147483648 is one over a signed 32-bit
    // integer, and a path of 4097 bytes is one over 4096. Bundle names clash regardless of case,
    // as "T.AB" does with "t.ab". A group key matches wherever it occurs in a path, and the first
    // matching key wins: "Assets/GG/a" contains "Assets/G", so it would be looked up in g.ab
    // although it is listed in h.ab. For the same reason file assets and the hot assembly may not
    // contain a group key.
    Case const cases[] = {
        { "not JSON", "{ \"package\": ", "not valid JSON" },
        { "unknown field", PackJson(fileBundle, R"("bundel": [])"), "unknown field \"bundel\"" },
        { "missing package", R"({ "version": 1, "bundles": [] })", "missing field \"package\"" },
        { "bad package name", R"({ "package": "../Main", "version": 1, "bundles": [] })", "not a package name" },
        { "missing version", R"({ "package": "Main", "bundles": [] })", "version: must be an integer" },
        { "version too large", R"({ "package": "Main", "version": 2147483648, "bundles": [] })", "signed 32-bit" },
        { "unknown package type", PackJson(fileBundle, R"("packageType": "zip")"), "unknown package type \"zip\"" },
        { "build time with a bar", PackJson(fileBundle, R"("buildTime": "a|b")"), "buildTime: may not contain" },
        { "unknown asset type", PackJson(Bundle("t.ab", "file", Asset("Assets/T/a.txt", "a.txt", "mesh"))), "bundles[0].assets[0].type: unknown asset type \"mesh\"" },
        { "rect on a texture", PackJson(Bundle("t.ab", "file", R"({ "path": "P", "source": "p.png", "type": "texture", "rect": [0, 0, 1, 1] })")), "belong to sprites only" },
        { "short rect", PackJson(Bundle("t.ab", "file", R"({ "path": "P", "source": "p.png", "type": "sprite", "rect": [0, 0, 1] })")), "rect: must be an array of 4 numbers" },
        { "unknown record kind", PackJson(Bundle("t.ab", "files", text)), "unknown record kind \"files\"" },
        { "absolute source", PackJson(Bundle("t.ab", "file", Asset("Assets/T/a.txt", "/etc/passwd"))), "bundles[0].assets[0].source \"/etc/passwd\": absolute" },
        { "source leaving the folder", PackJson(Bundle("t.ab", "file", Asset("Assets/T/a.txt", "x/../../a.txt"))), "\"..\" would leave the source folder" },
        { "key file leaving the folder", PackJson(fileBundle, R"("xorKey": { "file": "../key.txt" })"), "xorKey.file \"../key.txt\"" },
        { "key with file and env", PackJson(fileBundle, R"("xorKey": { "file": "k", "env": "K" })"), "exactly one of" },
        { "bundle in a folder", PackJson(Bundle("ui/t.ab", "file", text)), "not a plain file name" },
        { "asset path with a bar", PackJson(Bundle("t.ab", "file", Asset("Assets/a|b.txt"))), "may not contain \"|\"" },
        { "asset path not UTF-8", PackJson(Bundle("t.ab", "file", Asset("Assets/\xff.txt"))), "not valid JSON" },
        { "asset path too long", PackJson(Bundle("t.ab", "file", Asset(std::string(4097, 'a')))), "longer than 4096 bytes" },
        { "empty assets", PackJson(Bundle("t.ab", "file", "")), "\"assets\" must be a non-empty array" },
        { "file bundle of two assets", PackJson(Bundle("t.ab", "file", text + "," + Asset("Assets/T/b.txt"))), "bundles[0]: file bundle \"t.ab\" has 2 assets: use a group bundle, or one file bundle per asset" },
        { "same asset twice", PackJson(fileBundle + "," + Bundle("u.ab", "file", text)), "\"Assets/T/a.txt\" is also in bundle \"t.ab\"" },
        { "bundle names differing in case", PackJson(fileBundle + "," + Bundle("T.AB", "file", Asset("Assets/T/b.txt"))), "clashes with \"t.ab\"" },
        { "reserved name", PackJson(Bundle("FileLogs.txt", "file", text)), "clashes with \"FileLogs.txt\"" },
        { "temporary-file name", PackJson(Bundle(".velmor-aaaaaa.part", "file", text)), "is reserved" },
        { "shader bundle name", PackJson(Bundle("shader_main", "file", text), R"("shaders": [{ "path": "S", "source": "s.shader" }])"), "clashes with \"shader_main\"" },
        { "unknown dependency", PackJson(Bundle("t.ab", "file", text, R"("dependencies": ["nothing"])")), "dependency \"nothing\" names no" },
        { "dependency listed twice", PackJson(Bundle("d.ab", "depend", Asset("D")) + "," + Bundle("t.ab", "file", text, R"("dependencies": ["d.ab", "d.ab"])")), "listed twice" },
        { "depend bundle with dependencies", PackJson(Bundle("d.ab", "depend", text, R"("dependencies": ["x"])")), "one level deep" },
        { "group without a key", PackJson(Bundle("g.ab", "group", text)), "groupKey: must not be empty" },
        { "group key on a file bundle", PackJson(Bundle("t.ab", "file", text, R"("groupKey": "T")")), "\"groupKey\" belongs to group bundles" },
        { "same group key twice", PackJson(Bundle("g.ab", "group", Asset("Assets/G/a"), R"("groupKey": "Assets/G/")") + "," + Bundle("h.ab", "group", Asset("Assets/G/b"), R"("groupKey": "Assets/G/")")), "group key \"Assets/G/\" is used twice" },
        { "file asset inside a group", PackJson(Bundle("g.ab", "group", Asset("Assets/G/a"), R"("groupKey": "Assets/G/")") + "," + Bundle("t.ab", "file", Asset("Assets/G/b"))), "contains group key \"Assets/G/\": the runtime would look for it in that group's bundle" },
        { "group asset without its key", PackJson(Bundle("g.ab", "group", Asset("Assets/H/a"), R"("groupKey": "Assets/G/")")), "does not contain the group key" },
        { "group asset taken by an earlier key", PackJson(Bundle("g.ab", "group", Asset("Assets/G/x"), R"("groupKey": "Assets/G")") + "," + Bundle("h.ab", "group", Asset("Assets/GG/a"), R"("groupKey": "Assets/GG/")")), "first matches group key \"Assets/G\"" },
        { "assembly without a key", PackJson(fileBundle, R"("hotAssembly": { "dll": "H.dll" })"), "needs an AES key" },
        { "assembly in a listed file bundle", PackJson(fileBundle, R"("hotAssembly": { "bundle": "t.ab", "dll": "H.dll", "aesKey": { "env": "K" } })"), "bundle \"t.ab\" would hold the hot assembly, but the pack file lists a bundle of that name" },
        { "assembly in a group bundle", PackJson(Bundle("g.ab", "group", Asset("Assets/G/a"), R"("groupKey": "Assets/G/")"), R"("hotAssembly": { "bundle": "g.ab", "dll": "H.dll", "aesKey": { "env": "K" } })"), "bundle \"g.ab\" would hold" },
        { "symbols in a listed bundle", PackJson(Bundle("code_pdb", "file", text), R"("hotAssembly": { "bundle": "code", "dll": "H.dll", "symbols": "H.pdb", "aesKey": { "env": "K" } })"), "bundle \"code_pdb\" would hold the hot assembly's symbols" },
        { "signature in a listed bundle", PackJson(Bundle("hotupdatescripts_sig", "file", text), R"("hotAssembly": { "dll": "H.dll", "aesKey": { "env": "K" }, "signingKey": { "env": "S" } })"), "bundle \"hotupdatescripts_sig\" would hold the hot assembly's signature" },
        { "assembly under a group key", PackJson(Bundle("g.ab", "group", Asset("Assets/HotUpdateResources/Other"), R"("groupKey": "Assets/HotUpdateResources/")"), R"("hotAssembly": { "dll": "H.dll", "aesKey": { "env": "K" } })"), "\"Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes\" contains group key" },
    };
    for (auto const& c : cases) {
        auto pack = PackFile::Parse(c.json);
        // Must be fatal, since the next line reads an error that a successful parse does not have.
        // It also ends the test, so later cases do not run after such a failure.
        ASSERT_FALSE(pack) << c.name;
        EXPECT_NE(pack.GetError().message.find(c.error), std::string::npos) << c.name << ": " << pack.GetError().message;
    }
}

TEST(PackFile, HotAssemblyAssetsGetFileBundlesOfTheirOwnAndCommandLineKeysWin)
{
    // The pack file names an XOR key file and an AES key but no signing key, so the overrides
    // below can show both replacing a key and adding one.
    auto json = PackJson(Bundle("t.ab", "file", Asset("Assets/T/a.txt")),
        R"("xorKey": { "file": "keys/xor.txt" }, "hotAssembly": { "bundle": "code.ab", "dll": "bin/H.dll", "symbols": "bin/H.dll.mdb", "aesKey": { "env": "PACK_AES" } })");
    PackOverrides overrides;
    // The last value says that the path is not relative to the source folder, unlike paths written
    // in the pack file.
    overrides.signingKey = { KeySource::Kind::File, "/keys/sign.key", false };
    overrides.xorKey = { KeySource::Kind::Env, "PACK_XOR", false };
    auto pack = PackFile::Parse(json, overrides);
    ASSERT_TRUE(pack) << pack.GetError().message;
    // One new file bundle each, so that the assembly can be loaded beside its symbols or signature.
    ASSERT_EQ(pack->bundles.size(), 4u);
    // The new bundles are appended after the listed one, which keeps index 0 and its single asset.
    EXPECT_EQ(pack->bundles[0].assets.size(), 1u) << "the pack file's own bundle is left alone";
    struct Placed {
        char const* file;
        std::string_view path;
        AssetOrigin origin;
    };
    // The suffix goes after the full bundle name, extension included: "code.ab" gives
    // "code.ab_pdb", not "code_pdb.ab". The order is assembly, symbols, signature, and the loop
    // below depends on it.
    Placed const placed[] = {
        { "code.ab", kAssemblyAssetPath, AssetOrigin::EncryptedAssembly },
        { "code.ab_pdb", kSymbolsAssetPath, AssetOrigin::AssemblySymbols },
        { "code.ab_sig", kSignatureAssetPath, AssetOrigin::AssemblySignature },
    };
    for (size_t i = 0; i < 3; ++i) {
        // Index 0 is the pack file's own bundle, so the generated ones start at 1.
        auto const& bundle = pack->bundles[i + 1];
        EXPECT_EQ(bundle.file, placed[i].file);
        EXPECT_EQ(bundle.record, RecordKind::File);
        ASSERT_EQ(bundle.assets.size(), 1u) << bundle.file;
        EXPECT_EQ(bundle.assets[0].path, placed[i].path);
        EXPECT_EQ(bundle.assets[0].origin, placed[i].origin);
    }
    // The source path stays as written; parsing does not join it to a folder.
    EXPECT_EQ(pack->bundles[2].assets[0].source, "bin/H.dll.mdb");
    // The file key from the pack file is gone: an override replaces the whole key source, kind and
    // value together.
    EXPECT_EQ(pack->xorKey.kind, KeySource::Kind::Env);
    // No override was given for this key, so the pack file's value stays.
    EXPECT_EQ(pack->hotAssembly->aesKey.value, "PACK_AES");
    // The signing key exists only through the override, and that is also why a signature bundle
    // was made.
    EXPECT_FALSE(pack->hotAssembly->signingKey.relativeToSource);

    auto plain = PackFile::Parse(PackJson(Bundle("t.ab", "file", Asset("Assets/T/a.txt")), R"("hotAssembly": { "dll": "H.dll", "aesKey": { "env": "K" } })"));
    ASSERT_TRUE(plain) << plain.GetError().message;
    // One listed bundle and one for the assembly: symbols and signature get a bundle only when
    // they are asked for.
    ASSERT_EQ(plain->bundles.size(), 2u);
    // The name used when "hotAssembly" gives no "bundle".
    EXPECT_EQ(plain->bundles[1].file, "hotupdatescripts");
    EXPECT_EQ(plain->bundles[1].assets.size(), 1u) << "no symbols, no signature";

    PackOverrides xorOnly;
    xorOnly.xorKey = overrides.xorKey;
    EXPECT_TRUE(PackFile::Parse(PackJson(Bundle("t.ab", "file", Asset("Assets/T/a.txt"))), xorOnly)) << "an XOR key needs no assembly";
    PackOverrides signOnly;
    // A signature needs something to sign, so a signing key without a hot assembly is an error and
    // is not quietly ignored.
    signOnly.signingKey = overrides.signingKey;
    // The trailing underscore is needed because `unsigned` is a keyword.
    auto unsigned_ = PackFile::Parse(PackJson(Bundle("t.ab", "file", Asset("Assets/T/a.txt"))), signOnly);
    ASSERT_FALSE(unsigned_);
    EXPECT_NE(unsigned_.GetError().message.find("no \"hotAssembly\""), std::string::npos);
}

// The prefix is "shader_" and only letters change, so the digit, underscore and hyphen stay. A
// listed bundle with the resulting name is refused, as the "shader_main" case above shows for
// package Main.
TEST(PackFile, ShaderBundleNameIsLowerCase)
{
    EXPECT_EQ(ShaderBundleName("Main"), "shader_main");
    EXPECT_EQ(ShaderBundleName("UI_Pack-2"), "shader_ui_pack-2");
}

}
}
