#include "content/format/assembly_signature_file.h"
#include "content/format/file_hashes.h"
#include "content/format/verify_helper.h"
#include "platform/crypto/hex.h"
#include "platform/crypto/ed25519.h"
#include "platform/crypto/sha256.h"
#include "content/pack/pack_run.h"

#include "content/pack/package_writer.h"
#include "content/pack/signing_key_files.h"
#include "tests/content/pack/pack_test_support.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tolva::Pack {
namespace {

PackRequest Request(PackTest::TinySource const& source, std::string const& out)
{
    PackRequest request;
    request.sourceDir = source.source;
    request.packFile = source.packFile;
    request.outRoot = source.dir / out;
    return request;
}

// The PID of a process that has ended.
pid_t GonePid()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

// A file of `size` bytes that takes no space on the disk.
void WriteSparse(std::filesystem::path const& path, uint64_t size)
{
    std::filesystem::create_directories(path.parent_path());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

// Where a run left things when it was killed: which of ROOT/Demo, ROOT/.Demo.old.PID and
// ROOT/.Demo.new.PID exist (each holds one file naming it).
struct KilledRun {
    bool target = false;
    bool retired = false;
    bool fresh = false;
};

void LeaveKilledRun(std::filesystem::path const& root, KilledRun const& state, pid_t pid)
{
    auto write = [&](std::string const& dir, std::string const& what) {
        std::filesystem::create_directories(root / dir);
        std::ofstream(root / dir / "VersionLogs.txt") << what;
    };
    if (state.target)
        write("Demo", "target");
    if (state.retired)
        write(".Demo.old." + std::to_string(pid), "old");
    if (state.fresh)
        write(".Demo.new." + std::to_string(pid), "new");
}

TEST(PackRun, NextRunRecoversWhatAKilledRunLeft)
{
    struct Row {
        char const* name;
        KilledRun state;
        bool alive;
        char const* expected; // ROOT/Demo/VersionLogs.txt afterwards, "" when there is none
        size_t entries; // entries of ROOT afterwards
    };
    Row const rows[] = {
        { "killed between the renames: the swap is finished", { false, true, true }, false, "new", 1 },
        { "killed after moving the old one aside, new one gone: the old one is back", { false, true, false }, false, "old", 1 },
        { "killed after the second rename: the old one is removed", { true, true, false }, false, "target", 1 },
        { "killed while writing the new one", { true, false, true }, false, "target", 1 },
        { "killed while writing the first package", { false, false, true }, false, "", 0 },
        { "a run still alive is left alone", { false, true, true }, true, "", 2 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        auto root = dir / "out";
        LeaveKilledRun(root, row.state, row.alive ? getpid() : GonePid());
        RecoverPackageDirectories(root);
        EXPECT_EQ(std::filesystem::exists(root / "Demo/VersionLogs.txt") ? TestSupport::ReadFile(root / "Demo/VersionLogs.txt") : "", row.expected);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), std::ptrdiff_t(row.entries));
    }

    // Through the command line: the next run puts the package back even when it fails itself.
    PackTest::TinySource source;
    auto root = source.dir / "out";
    LeaveKilledRun(root, { false, true, false }, GonePid());
    std::filesystem::remove(source.source / "text/a.txt");
    auto [code, output] = TestSupport::RunVelmor({ "pack", source.source.string(), source.packFile.string(), "--out", root.string() });
    EXPECT_EQ(code, 1) << output;
    EXPECT_EQ(TestSupport::ReadFile(root / "Demo/VersionLogs.txt"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1);
}

TEST(PackRun, CommandLineRefusesHostileInputWithAClearError)
{
    auto withField = [](std::string const& field) {
        auto json = PackTest::kTinyPackJson;
        json.insert(json.rfind('}'), ", " + field);
        return json;
    };
    auto const withAssembly = withField(R"("hotAssembly": { "dll": "bin/H.dll", "aesKey": { "file": "keys/aes.txt" } })");
    struct Row {
        char const* name;
        std::string json;
        std::function<void(PackTest::TinySource const&)> setUp;
        std::vector<std::string> options;
        std::string error;
    };
    Row const rows[] = {
        { "a version out of double range", R"({ "package": "Demo", "version": 1e400, "bundles": [] })", {}, {},
            "bad pack file: version: the number 1e400 is out of range" },
        { "a number out of range in an array", withField(R"("extra": [1, 2, -1e999])"), {}, {}, "bad pack file: extra[2]: the number -1e999 is out of range" },
        { "a field given twice", R"({ "package": "Demo", "package": "Other", "version": 1, "bundles": [] })", {}, {},
            "bad pack file: pack file: field \"package\" is given twice" },
        { "a nested field given twice", R"({ "package": "Demo", "version": 1, "bundles": [ {}, { "file": "a", "record": "file", "file": "b" } ] })", {}, {},
            "bad pack file: bundles[1]: field \"file\" is given twice" },
        { "an AES key file that is a device", withAssembly, {}, { "--aes-key-file", "/dev/zero" }, "hot assembly AES key: cannot read /dev/zero: not a regular file" },
        { "an AES key file in the source folder that is a pipe", withAssembly,
            [](auto const& source) {
                std::filesystem::remove(source.source / "keys/aes.txt");
                ASSERT_EQ(mkfifo((source.source / "keys/aes.txt").c_str(), 0600), 0);
            }, {},
            "\"keys/aes.txt\": cannot read " },
        { "an oversized key file", withAssembly, [](auto const& source) { WriteSparse(source.source / "keys/aes.txt", 5000); }, {},
            "5000 bytes exceed the size cap of 4096 bytes" },
        { "a 10 GB sparse assembly", withAssembly, [](auto const& source) { WriteSparse(source.source / "bin/H.dll", uint64_t(10) << 30); }, {},
            "10737418240 bytes exceed the size cap of 268435456 bytes" },
        { "an assembly that is no image", withAssembly, [](auto const& source) { source.dir.Write("src/bin/H.dll", "MZ assembly"); }, {},
            "the hot assembly does not pass the verifier: System.BadImageFormatException: invalid assembly image" },
        { "a directory as the assembly", withAssembly, [](auto const& source) {
                std::filesystem::remove(source.source / "bin/H.dll");
                std::filesystem::create_directories(source.source / "bin/H.dll");
            }, {},
            "not a regular file" },
        { "control characters in a refused name", R"({ "package": "Demo", "version": 1, "bundles": [ { "file": "a\u001b]0;x\u0007", "record": "file" } ] })", {},
            {}, "\"a\\x1b]0;x\\x07\" is not a plain file name" },
        { "a 5 GB source asset", PackTest::kTinyPackJson, [](auto const& source) { WriteSparse(source.source / "text/a.txt", uint64_t(5) << 30); }, {},
            "5368709120 bytes exceed the size cap of 2147483648 bytes" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        PackTest::TinySource source;
        source.dir.Write("src/bin/H.dll", TestSupport::ReadFile(VELMOR_PACK_FIXTURE_DLL));
        source.dir.Write("src/keys/aes.txt", "0123456789abcdef");
        source.WritePack(row.json);
        if (row.setUp)
            row.setUp(source);
        std::vector<std::string> arguments { "pack", source.source.string(), source.packFile.string(), "--out", (source.dir / "out").string() };
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        auto [code, output] = TestSupport::RunVelmor(arguments);
        EXPECT_EQ(code, 1) << output;
        EXPECT_NE(output.find(row.error), std::string::npos) << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(source.dir / "out/Demo"));
    }
}

TEST(PackRun, SameInputGivesTheSameDirectoryByteForByte)
{
    PackTest::TinySource source;
    source.dir.Write("src/bin/HotUpdateScripts.dll", "MZ assembly bytes");
    source.dir.Write("src/keys/xor.txt", "xor-key\n");
    source.dir.Write("src/keys/aes.txt", "0123456789abcdef\r\n");
    auto keys = WriteSigningKeyFiles((source.dir / "sign").string());
    ASSERT_TRUE(keys) << keys.GetError().message;
    auto json = PackTest::kTinyPackJson;
    json.insert(json.rfind('}'), R"(, "xorKey": { "file": "keys/xor.txt" },
        "hotAssembly": { "dll": "bin/HotUpdateScripts.dll", "aesKey": { "file": "keys/aes.txt" } })");
    source.WritePack(json);

    auto request = Request(source, "out1");
    request.overrides.signingKey = { KeySource::Kind::File, keys->privateKey.string(), false };
    auto first = RunPack(request);
    ASSERT_TRUE(first) << first.GetError().message;
    EXPECT_EQ(first->packageDir, source.dir / "out1/Demo");
    request.outRoot = source.dir / "out2";
    auto second = RunPack(request);
    ASSERT_TRUE(second) << second.GetError().message;

    auto tree = PackTest::ReadTree(source.dir / "out1");
    EXPECT_EQ(tree, PackTest::ReadTree(source.dir / "out2"));
    EXPECT_EQ(tree.size(), 14u) << "four text files, six bundles, the shader bundle, the signed content's three files; nothing else";
    // With a signing key the content is signed too: the version log, and the hashes of the rest.
    auto publicKey = Crypto::LoadEd25519PublicKey(keys->publicKey).Value();
    auto verifies = [&](std::string const& file, std::string const& signature) {
        auto const& text = tree["Demo/" + file];
        auto const& bytes = tree["Demo/" + signature];
        return Crypto::Ed25519Verify({ reinterpret_cast<uint8_t const*>(text.data()), text.size() },
            { reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size() }, publicKey).IsOk();
    };
    EXPECT_TRUE(verifies("VersionLogs.txt", "VersionLogs.txt.sig"));
    EXPECT_TRUE(verifies("FileHashes.txt", "FileHashes.txt.sig"));
    auto hashes = ReadFileHashes(tree["Demo/FileHashes.txt"]);
    ASSERT_TRUE(hashes) << hashes.GetError().message;
    EXPECT_EQ(hashes->size(), 10u); // every file but the version log and the signatures
    for (auto const& [name, digest] : hashes.Value()) {
        auto const& bytes = tree["Demo/" + name];
        EXPECT_EQ(digest, Crypto::Sha256Of({ reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size() })) << name;
    }
    EXPECT_TRUE(tree.contains("Demo/hotupdatescripts"));
    EXPECT_TRUE(tree.contains("Demo/hotupdatescripts_sig"));
    for (auto const& file : first->package.files)
        EXPECT_EQ(tree["Demo/" + file.name], std::string(file.bytes.begin(), file.bytes.end())) << file.name;
    // Ed25519 signatures are deterministic, so the signed bundle is stable too.
    EXPECT_NE(tree["Demo/VersionLogs.txt"].find("|7|true\n"), std::string::npos);
}

TEST(PackRun, BuildTimeComesFromTheOptionThePackFileTheEpochOrTheClock)
{
    EXPECT_EQ(ResolveBuildTime("opt", "file", "0").Value(), "opt");
    EXPECT_EQ(ResolveBuildTime(std::nullopt, "file", "0").Value(), "file");
    EXPECT_EQ(ResolveBuildTime(std::nullopt, std::nullopt, "1700000000").Value(), "2023-11-14 22:13:20");
    EXPECT_EQ(ResolveBuildTime(std::nullopt, std::nullopt, nullptr).Value().size(), 19u);
    EXPECT_FALSE(ResolveBuildTime(std::nullopt, std::nullopt, "soon"));
    EXPECT_FALSE(ResolveBuildTime("a|b", std::nullopt, nullptr));
}

TEST(PackRun, ReplacesAnEarlierPackageButNoOtherDirectory)
{
    PackTest::TinySource source;
    auto request = Request(source, "out");
    ASSERT_TRUE(RunPack(request));
    source.dir.Write("out/Demo/stale.bundle", "from an earlier run");
    ASSERT_TRUE(RunPack(request));
    EXPECT_FALSE(std::filesystem::exists(source.dir / "out/Demo/stale.bundle"));
    EXPECT_EQ(PackTest::ReadTree(source.dir / "out").size(), 9u) << "no staging directory left behind";

    source.dir.Write("other/Demo/notes.txt", "keep me");
    auto refused = RunPack(Request(source, "other"));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.GetError().message.find("refusing to replace it"), std::string::npos) << refused.GetError().message;
    EXPECT_EQ(TestSupport::ReadFile(source.dir / "other/Demo/notes.txt"), "keep me");

    // A failing run leaves the earlier package as it was.
    auto before = PackTest::ReadTree(source.dir / "out");
    source.WritePack(PackTest::kTinyPackJson.substr(0, 40));
    EXPECT_FALSE(RunPack(request));
    std::filesystem::remove(source.source / "text/a.txt");
    source.WritePack(PackTest::kTinyPackJson);
    auto missing = RunPack(request);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.GetError().message.find("\"text/a.txt\": no such file"), std::string::npos) << missing.GetError().message;
    EXPECT_EQ(PackTest::ReadTree(source.dir / "out"), before);
}

TEST(PackRun, MissingKeysAreReportedWithoutTheirValues)
{
    PackTest::TinySource source;
    auto json = PackTest::kTinyPackJson;
    json.insert(json.rfind('}'), R"(, "xorKey": { "env": "VELMOR_PACK_TEST_UNSET" })");
    source.WritePack(json);
    auto unset = RunPack(Request(source, "out"));
    ASSERT_FALSE(unset);
    EXPECT_NE(unset.GetError().message.find("environment variable VELMOR_PACK_TEST_UNSET is not set"), std::string::npos);

    source.dir.Write("src/keys/empty.txt", "\n");
    json = PackTest::kTinyPackJson;
    json.insert(json.rfind('}'), R"(, "xorKey": { "file": "keys/empty.txt" })");
    source.WritePack(json);
    auto empty = RunPack(Request(source, "out"));
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.GetError().message.find("is empty"), std::string::npos) << empty.GetError().message;

    auto request = Request(source, "out");
    request.packFile = source.dir / "nowhere.json";
    auto noPackFile = RunPack(request);
    ASSERT_FALSE(noPackFile);
    EXPECT_NE(noPackFile.GetError().message.find("cannot read the pack file"), std::string::npos);
}

TEST(PackRun, KeygenWritesAPairOnceAndKeepsThePrivateKeyPrivate)
{
    TestSupport::TempDir dir;
    auto files = WriteSigningKeyFiles((dir / "release").string());
    ASSERT_TRUE(files) << files.GetError().message;
    EXPECT_EQ(files->privateKey, dir / "release.key");
    auto privatePem = TestSupport::ReadFile(files->privateKey);
    EXPECT_EQ(privatePem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(TestSupport::ReadFile(files->publicKey).rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);
    struct stat info {};
    ASSERT_EQ(stat(files->privateKey.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto again = WriteSigningKeyFiles((dir / "release").string());
    ASSERT_FALSE(again);
    EXPECT_NE(again.GetError().message.find("already exists"), std::string::npos);
    EXPECT_EQ(TestSupport::ReadFile(files->privateKey), privatePem);
}

TEST(PackRun, CommandLinePacksWithKeysFromTheEnvironmentAndNeverPrintsThem)
{
    PackTest::TinySource source;
    source.dir.Write("src/bin/H.dll", TestSupport::ReadFile(VELMOR_PACK_FIXTURE_DLL));
    auto json = PackTest::kTinyPackJson;
    json.insert(json.rfind('}'), R"(, "hotAssembly": { "dll": "bin/H.dll" })");
    source.WritePack(json);
    auto prefix = (source.dir / "sign").string();

    auto [keygenCode, keygenOut] = TestSupport::RunVelmor({ "keygen", prefix });
    ASSERT_EQ(keygenCode, 0) << keygenOut;
    TestSupport::ChildOptions keys;
    keys.environment = { { "VELMOR_TEST_XOR", "SecretXorKey1" }, { "VELMOR_TEST_AES", "SecretAesKey0001" } };
    auto [code, output] = TestSupport::RunVelmor({ "pack", source.source.string(), source.packFile.string(), "--out", (source.dir / "out").string(),
        "--xor-key-env", "VELMOR_TEST_XOR", "--aes-key-env", "VELMOR_TEST_AES", "--signing-key", prefix + ".key" }, keys);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("VersionLogs.txt"), std::string::npos) << output;
    EXPECT_EQ(output.find("SecretXorKey1"), std::string::npos);
    EXPECT_EQ(output.find("SecretAesKey0001"), std::string::npos);
    auto tree = PackTest::ReadTree(source.dir / "out/Demo");
    EXPECT_TRUE(tree.contains("hotupdatescripts"));
    EXPECT_NE(tree["VersionLogs.txt"].find("2026-01-02 03:04:05|7|true\n"), std::string::npos);
    // The signature asset carries the verifier's verdict on the image as a device decrypts it.
    auto plain = TestSupport::ReadFile(VELMOR_PACK_FIXTURE_DLL);
    auto loaded = Tolva::DecryptedImageOf(std::span(reinterpret_cast<uint8_t const*>(plain.data()), plain.size()));
    std::string signatureBundle = tree["hotupdatescripts_sig"];
    Tolva::VerifyHelper::XorTransform(std::span(reinterpret_cast<uint8_t*>(signatureBundle.data()), signatureBundle.size()), u"SecretXorKey1");
    EXPECT_NE(signatureBundle.find("velmor verified image 1\nsha256 " + Crypto::ToHex(Crypto::Sha256Of(loaded)) + "\nbindings "), std::string::npos);

    auto [badCode, badOutput] = TestSupport::RunVelmor({ "pack", source.source.string(), source.packFile.string(), "--out", (source.dir / "out2").string() });
    EXPECT_EQ(badCode, 1);
    EXPECT_NE(badOutput.find("velmor pack: "), std::string::npos);
    EXPECT_NE(badOutput.find("needs an AES key"), std::string::npos) << badOutput;
}

}
}
