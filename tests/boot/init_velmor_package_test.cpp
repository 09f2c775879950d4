// The boot controller's load step on a real package: the test assembly packed by the content tool
// (encrypted, optionally signed), initialised from the shipped root (Local) or from the data
// directory where downloads land (Build), read back through AssetMgr and loaded through VStream.
#include "startup/host_root.h"
#include "host/hotcode/crypto_mgr.h"
#include "host/hotcode/dll_mgr.h"
#include "host/host_error.h"
#include "boot/host_component_types.h"
#include "boot/init_velmor.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/format/assembly_signature_file.h"
#include "content/pack/pack_file.h"
#include "content/pack/pack_inputs.h"
#include "content/pack/package_builder.h"
#include "content/pack/package_writer.h"
#include "platform/core/process_state.h"
#include "platform/crypto/ed25519.h"
#include "platform/crypto/sha256.h"
#include "platform/engine/application.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/value.h"
#include "platform/tasks/block_on.h"
#include "tests/host/error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Velmor::Core;
using HostTest::ErrorText;
namespace fs = std::filesystem;

namespace {

// The key PackMain writes to aes.txt, so a controller given this key can decrypt the packed
// assembly. Cases also search the log for it.
constexpr std::string_view kKey = "0123456789abcdef";
// As long as kKey, 16 characters, so a load that fails with it fails on the key's value and not on
// its length.
constexpr std::string_view kOtherKey = "fedcba9876543210";
fs::path const kFixtures = VELMOR_HOST_FIXTURES;
// The prefix that picks the framework's own error lines out of the captured log. The tests also
// build the full expected lines from it, so the trailing space counts.
std::string const kError = "<color=#db4259>[Velmor Error]</color> ";

// Vouched: the signature file also carries the content tool's statement that it verified the image.
enum class Signature { None, Publisher, Stranger, PublisherVouched, StrangerVouched };
enum class Tamper { No, AssemblyBytes };

// The publisher's key pair and another one, as PEM texts.
struct Keys {
    // Fresh pairs on every run, so no expectation may depend on particular key bytes or
    // signatures.
    Keys()
    {
        for (auto* key : { &publisher, &stranger }) {
            auto pair = Crypto::GenerateEd25519KeyPair().Value();
            key->privatePem = Crypto::EncodeEd25519PrivateKey(pair.privateKey, Crypto::KeyFormat::Pem).Value();
            key->publicPem = Crypto::EncodeEd25519PublicKey(pair.publicKey, Crypto::KeyFormat::Pem).Value();
        }
    }
    // The private half goes to the packer as sign.pem, the public half to the controller as
    // publicKey. Swapping them between publisher and stranger is what makes a signature foreign.
    struct Pem {
        std::string privatePem;
        std::string publicPem;
    };
    Pem publisher;
    Pem stranger;
};

// Generated once, on first use, and then shared. PackMain signs with these keys while the test's
// table carries the public half; new keys on each call would make even the publisher's signature
// fail to match.
Keys const& TestKeys()
{
    static Keys const keys;
    return keys;
}

// The order of the first two fields matters: the mode test fills this aggregate by position, as {
// signature, tamper }, and leaves the rest at their defaults.
struct PackOptions {
    Signature signature = Signature::None;
    Tamper tamper = Tamper::No;
    // Only this flag names the symbol file in the pack description. The file is copied to the
    // source folder either way, but without the entry the description does not mention it.
    bool symbols = false;
    bool badSymbols = false; // the symbol file replaced by bytes no reader takes
    std::string bundles; // more bundles of the pack file, as JSON array elements
};

// Packs the package "Main" with the hot assembly into `outRoot`/Main, the way velmor pack does.
// Tampering replaces the encrypted image after signing by one with a flipped byte.
void PackMain(TestSupport::TempDir const& dir, fs::path const& outRoot, PackOptions const& options)
{
    fs::path source = dir / "src";
    fs::create_directories(source);
    // The fixture takes the name HotUpdateScripts here because the JSON below and the runtime
    // lookups use that name.
    fs::copy_file(kFixtures / "HotFixture.dll", source / "HotUpdateScripts.dll", fs::copy_options::overwrite_existing);
    fs::copy_file(kFixtures / "HotFixture.dll.mdb", source / "HotUpdateScripts.dll.mdb", fs::copy_options::overwrite_existing);
    // Must come after the copy above, which would otherwise put the good symbols back.
    if (options.badSymbols)
        dir.Write("src/HotUpdateScripts.dll.mdb", std::string(300, '\x5a'));
    dir.Write("src/aes.txt", kKey);
    std::string extra;
    if (options.symbols)
        extra += R"(, "symbols": "HotUpdateScripts.dll.mdb")";
    // The vouched variants sign with the same key as their plain counterparts; they differ only in
    // the statement added further down. With None the JSON has no signingKey at all.
    if (options.signature != Signature::None) {
        auto const& keys = TestKeys();
        bool publisher = options.signature == Signature::Publisher || options.signature == Signature::PublisherVouched;
        dir.Write("src/sign.pem", publisher ? keys.publisher.privatePem : keys.stranger.privatePem);
        extra += R"(, "signingKey": { "file": "sign.pem" })";
    }
    // Each piece of `extra` starts with a comma because it lands inside the hotAssembly object,
    // after aesKey; the final braces close that object and the whole document. An empty `bundles`
    // gives an empty array.
    std::string json = R"({ "package": "Main", "version": 1, "buildTime": "2026-01-02 03:04:05", "bundles": [)" + options.bundles + R"(],
        "hotAssembly": { "dll": "HotUpdateScripts.dll", "aesKey": { "file": "aes.txt" })" + extra + " } }";

    // A failed ASSERT returns from this function only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    auto pack = Tolva::Pack::PackFile::Parse(json);
    ASSERT_TRUE(pack) << pack.GetError().message;
    // Done between parsing and building, since it edits the parsed description that BuildPackage
    // receives.
    if (options.tamper == Tamper::AssemblyBytes) {
        auto plain = TestSupport::ReadFile(source / "HotUpdateScripts.dll");
        auto image = CryptoMgr::AesEncrypt(std::vector<uint8_t>(plain.begin(), plain.end()), kKey).value();
        // Flips the lowest bit of the middle byte. The length stays the same, so only the content
        // can give the change away.
        image[image.size() / 2] ^= 0x01;
        dir.Write("src/tampered.bytes", std::string(image.begin(), image.end()));
        // Turns the entry from "encrypt this assembly" into a plain source file, so the altered
        // image is packed as it stands and not encrypted afresh from the DLL.
        for (auto& bundle : pack.Value().bundles) {
            for (auto& asset : bundle.assets) {
                if (asset.origin == Tolva::Pack::AssetOrigin::EncryptedAssembly) {
                    asset.origin = Tolva::Pack::AssetOrigin::SourceFile;
                    asset.source = "tampered.bytes";
                }
            }
        }
    }
    // Reads from the source folder, so aes.txt and sign.pem have to be written before this point.
    auto secrets = Tolva::Pack::ReadSecrets(pack.Value(), source);
    ASSERT_TRUE(secrets) << secrets.GetError().message;
    // Stays empty for the signatures without a statement.
    std::optional<Tolva::VerifiedImage> verified;
    if (options.signature == Signature::PublisherVouched || options.signature == Signature::StrangerVouched) {
        auto plain = TestSupport::ReadFile(source / "HotUpdateScripts.dll");
        // The digest is taken over the image in the form DecryptedImageOf gives it, not over the
        // raw file. The span only views `plain`, which has to stay alive for the call.
        auto loaded = Tolva::DecryptedImageOf(std::span(reinterpret_cast<uint8_t const*>(plain.data()), plain.size()));
        // The second field names the binding assemblies of another build, and the publisher's
        // vouched case is still expected to load.
        verified = Tolva::VerifiedImage { Crypto::Sha256Of(loaded), "binding assemblies of another build" };
    }
    auto built = Tolva::Pack::BuildPackage(pack.Value(), { source, "2026-01-02 03:04:05", secrets.Value(), verified });
    ASSERT_TRUE(built) << built.GetError().message;
    auto written = Tolva::Pack::WritePackageDirectory(built.Value(), outRoot);
    ASSERT_TRUE(written) << written.GetError().message;
}

// Package registry, process state and loaded bundles outlive a single test, so the fixture clears
// them on both sides of each one. A test has to pack first, then call InitializeMain, then
// Controller, and only then load.
class HotPackage : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    // Static and callable in mid-test: the mode test runs many cases in one test body and calls it
    // before each of them.
    static void Clean()
    {
        Tolva::AssetComponent::UnInitializeAll();
        Velmor::ProcessState::ResetAll();
        Engine::AssetBundle::UnloadAllAssetBundles(true);
    }

    // Initialises "Main" as the default package in `mode`: Local reads the shipped root, Build the
    // data directory (the shipped root then holds nothing).
    static void InitializeMain(TestSupport::TempDir const& dir, Tolva::AssetLoadMode mode)
    {
        // Paths, mode and default package name are set before Initialize, which looks for the
        // package by them.
        Engine::Application::SetPersistentDataPath((dir / "data").string());
        Engine::Application::SetStreamingAssetsPath((dir / "shipped").string());
        Tolva::AssetComponentConfig::AssetLoadMode = mode;
        Tolva::AssetComponentConfig::DefaultBundlePackageName = "Main";
        ASSERT_TRUE(Tasks::BlockOn(Tolva::AssetComponent::Initialize("Main")));
    }

    // The object is inactive while the component is added and its fields are set, so key and
    // publicKey are already in place when activation happens. Loading is left to the caller, who
    // can still change settings such as usePdb.
    static InitVelmor* Controller(std::string_view key, std::string publicKey)
    {
        // EXPECT and not ASSERT, because ASSERT needs a function returning void and this one
        // returns the controller.
        EXPECT_TRUE(Velmor::Startup::InstallHost());
        auto* object = Engine::SceneObject::Create("Boot");
        object->SetActive(false);
        auto* controller = object->AddComponent<InitVelmor>();
        controller->key = std::string(key);
        controller->publicKey = std::move(publicKey);
        object->SetActive(true);
        return controller;
    }
};

}

// Runs a table of mode, signature, tampering and keys through packing, initialising and loading.
// Shipped packages load unsigned and without a publicKey; downloaded ones need a signature that
// matches the controller's publicKey.
TEST_F(HotPackage, LoadsOnlyWhatTheModeAllows)
{
    using Mode = Tolva::AssetLoadMode;
    auto const& keys = TestKeys();
    struct Case {
        char const* what;
        Mode mode;
        Signature signature;
        Tamper tamper;
        std::string_view key;
        std::string publicKey;
        char const* failure; // part of the first error line; null when the assembly loads
    };
    // The same wrong AES key fails differently by signature kind. With a plain signature the check
    // passes and the garbled image is rejected as a bad format; with a vouched one the decrypted
    // image's digest already differs from the statement, so a verification error comes first.
    Case const cases[] = {
        { "shipped, unsigned", Mode::Local, Signature::None, Tamper::No, kKey, "", nullptr },
        { "shipped, another key", Mode::Local, Signature::None, Tamper::No, kOtherKey, "", "System.BadImageFormatException" },
        { "downloaded, signed", Mode::Build, Signature::Publisher, Tamper::No, kKey, keys.publisher.publicPem, nullptr },
        { "downloaded, another key", Mode::Build, Signature::Publisher, Tamper::No, kOtherKey, keys.publisher.publicPem, "System.BadImageFormatException" },
        { "downloaded, unsigned", Mode::Build, Signature::None, Tamper::No, kKey, keys.publisher.publicPem,
            "System.Security.VerificationException: Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes.sig is missing: the hot assembly is not run" },
        { "downloaded, signed by a stranger", Mode::Build, Signature::Stranger, Tamper::No, kKey, keys.publisher.publicPem,
            "System.Security.VerificationException: the signature does not match the hot assembly: the hot assembly is not run" },
        { "downloaded, changed after signing", Mode::Build, Signature::Publisher, Tamper::AssemblyBytes, kKey, keys.publisher.publicPem,
            "System.Security.VerificationException: the signature does not match the hot assembly" },
        { "downloaded, no publicKey set", Mode::Build, Signature::Publisher, Tamper::No, kKey, "",
            "System.Security.VerificationException: no publicKey is set" },
        // The verifier's signed statement authenticates the decrypted image by its digest.
        { "downloaded, vouched", Mode::Build, Signature::PublisherVouched, Tamper::No, kKey, keys.publisher.publicPem, nullptr },
        { "downloaded, vouched, changed after signing", Mode::Build, Signature::PublisherVouched, Tamper::AssemblyBytes, kKey, keys.publisher.publicPem,
            "System.Security.VerificationException: the image is not the one its signed statement names" },
        { "downloaded, vouched, another key", Mode::Build, Signature::PublisherVouched, Tamper::No, kOtherKey, keys.publisher.publicPem,
            "System.Security.VerificationException: the image is not the one its signed statement names" },
        { "downloaded, vouched by a stranger", Mode::Build, Signature::StrangerVouched, Tamper::No, kKey, keys.publisher.publicPem,
            "System.Security.VerificationException: the signature of the verified statement does not match: the hot assembly is not run" },
    };
    // Each case by itself, so that a failed assertion ends only its own case.
    auto run = [&](Case const& c) {
        // Adds the case's name to each failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.what);
        Clean();
        TestSupport::TempDir dir;
        // The package goes only to the root that the mode reads, so a Build case cannot succeed by
        // finding a shipped copy.
        ASSERT_NO_FATAL_FAILURE(PackMain(dir, dir / (c.mode == Mode::Local ? "shipped" : "data"), { c.signature, c.tamper }));
        ASSERT_NO_FATAL_FAILURE(InitializeMain(dir, c.mode));
        auto* controller = Controller(c.key, c.publicKey);

        // Starts after the setup, so the error count below covers the load itself and no lines
        // from packing or initialising.
        Engine::LogCapture capture;
        controller->LoadHotFixAssembly();
        Interp::Domain* domain = InitVelmor::Appdomain();
        // The domain must exist even after a failed load, because the failure branch below still
        // calls into it.
        ASSERT_NE(domain, nullptr);
        // The framework's errors; a missing signature also has the content runtime's own line.
        std::vector<std::string> errors;
        for (auto const& line : capture.Lines(Engine::LogType::Error))
            if (line.starts_with(kError))
                errors.push_back(line);
        // Goes through lines of all kinds, not just errors, and looks for the key this case used,
        // right or wrong.
        for (auto const& line : capture.Lines())
            EXPECT_EQ(line.find(c.key), std::string::npos) << "a key went to the log: " << line;

        if (!c.failure) {
            EXPECT_TRUE(InitVelmor::Success());
            EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
            // Order matters: the trace checked below records the calls in sequence, SetupGame
            // before RunGame.
            ASSERT_TRUE(domain->InvokeStatic(InitVelmor::HotMainType, InitVelmor::SetupGameMethod));
            ASSERT_TRUE(domain->InvokeStatic(InitVelmor::HotMainType, InitVelmor::RunGameMethod));
            auto trace = domain->InvokeStatic(InitVelmor::HotMainType, "Trace");
            ASSERT_TRUE(trace);
            ASSERT_NE(trace->AsString(), nullptr);
            EXPECT_EQ(*trace->AsString(), "SetupGame;RunGame;");
            EXPECT_TRUE(capture.Contains("[Velmor] hot RunGame")) << "the framework's log writes through Log";
            return;
        }
        // Signature failures produce the same three lines as a wrong key: the exception, the
        // general load failure and the key mismatch hint. Only the first tells the causes apart.
        EXPECT_FALSE(InitVelmor::Success());
        // Has to be fatal, since the lines below index into the vector.
        ASSERT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
        EXPECT_TRUE(errors[0].starts_with(kError + "加载热更DLL错误：\n")) << errors[0];
        // A substring search, because some table entries give only the exception type or the start
        // of its message.
        EXPECT_NE(errors[0].find(c.failure), std::string::npos) << errors[0];
        EXPECT_EQ(errors[1], kError + std::string(InitVelmor::kLoadFailedLine));
        EXPECT_EQ(errors[2], kError + std::string(InitVelmor::kKeyMismatchLine));
        // The boot goes on against the empty domain: the entries are not found and do nothing.
        EXPECT_TRUE(domain->FindHotType(InitVelmor::HotMainType).IsNone());
        // A missing entry counts as a successful call with no value, not as an error, so both the
        // result and its emptiness are checked.
        auto setup = domain->InvokeStatic(InitVelmor::HotMainType, InitVelmor::SetupGameMethod);
        ASSERT_TRUE(setup);
        EXPECT_TRUE(setup->IsNone());
        // Engine types still resolve, so the domain lacks only the hot assembly's types.
        EXPECT_FALSE(domain->FindType("Engine.Vector2").IsNone());
    };
    for (auto const& c : cases)
        run(c);
}

// Checks the raw bytes DllMgr hands out and its errors, then loads the same package with symbols
// switched on.
TEST_F(HotPackage, AssemblyAndSymbolsAreTextAssetsOfTheDefaultPackage)
{
    TestSupport::TempDir dir;
    dir.Write("src/panel.json", R"({"name":"Panel","children":[]})");
    PackOptions options;
    options.symbols = true;
    // Panel.bytes sits in the DLL folder under a name GetDllBytes can find, but as a template.
    // That separates "wrong asset type" from "no such asset" below.
    options.bundles = R"({ "file": "other", "record": "file",
        "assets": [ { "path": "Assets/HotUpdateResources/Dll/Panel.bytes", "source": "panel.json", "type": "template" } ] })";
    ASSERT_NO_FATAL_FAILURE(PackMain(dir, dir / "shipped", options));
    ASSERT_NO_FATAL_FAILURE(InitializeMain(dir, Tolva::AssetLoadMode::Local));

    auto plain = TestSupport::ReadFile(kFixtures / "HotFixture.dll");
    // GetDllBytes returns the image still encrypted; decryption belongs to the load step.
    // Comparing with a fresh encryption works because the same input and key give the same bytes.
    // The symbols below are compared with the plain file, as they are not encrypted.
    EXPECT_EQ(DllMgr::GetDllBytes("HotUpdateScripts", false), CryptoMgr::AesEncrypt(std::vector<uint8_t>(plain.begin(), plain.end()), kKey));
    auto symbols = TestSupport::ReadFile(kFixtures / "HotFixture.dll.mdb");
    EXPECT_EQ(DllMgr::GetPdbBytes("HotUpdateScripts", false), std::vector<uint8_t>(symbols.begin(), symbols.end()));
    // The two lookups differ in suffix: a DLL name gets .bytes, a symbol name .pdb.bytes.
    EXPECT_EQ(ErrorText([] { (void)DllMgr::GetDllBytes("Missing", false); }),
        "System.IO.FileNotFoundException: DLL not found in: Assets/HotUpdateResources/Dll/Missing.bytes");
    EXPECT_EQ(ErrorText([] { (void)DllMgr::GetPdbBytes("Missing", false); }),
        "System.IO.FileNotFoundException: Pdb not found in: Assets/HotUpdateResources/Dll/Missing.pdb.bytes");
    EXPECT_TRUE(ErrorText([] { (void)DllMgr::GetDllBytes("Panel", false); }).starts_with("System.InvalidCastException: ")) << "not a text asset";

    // With symbols from the package, interpreted stack traces name the source file.
    auto* controller = Controller(kKey, "");
    // Set after activation but before LoadHotFixAssembly, the call it is meant to affect.
    controller->usePdb = true;
    Engine::LogCapture capture;
    controller->LoadHotFixAssembly();
    ASSERT_TRUE(InitVelmor::Success()) << testing::PrintToString(capture.Lines());
    // The call is expected to fail inside hot code; its error carries the interpreted stack trace
    // examined below.
    auto failed = InitVelmor::Appdomain()->InvokeStatic(InitVelmor::HotMainType, "Fail");
    ASSERT_FALSE(failed);
    // The colon after the file name is part of the check: the name has to appear as a source
    // position.
    EXPECT_NE(failed.GetError().stackTrace.find("HotFixture.cs:"), std::string::npos) << failed.GetError().stackTrace;
}

TEST_F(HotPackage, RejectedSymbolsOutsideTheEditorAreOneLineAndNoRetry)
{
    TestSupport::TempDir dir;
    PackOptions options;
    options.symbols = true;
    // Works only together with `symbols`; on its own the broken file would stay out of the pack
    // description and the load would not meet it.
    options.badSymbols = true;
    ASSERT_NO_FATAL_FAILURE(PackMain(dir, dir / "shipped", options));
    ASSERT_NO_FATAL_FAILURE(InitializeMain(dir, Tolva::AssetLoadMode::Local));
    auto* controller = Controller(kKey, "");
    controller->usePdb = true;
    Engine::LogCapture capture;
    controller->LoadHotFixAssembly();
    std::vector<std::string> errors;
    for (auto const& line : capture.Lines(Engine::LogType::Error))
        if (line.starts_with(kError))
            errors.push_back(line);
    // One line here against three in the mode test: rejected symbols report the exception but
    // neither the general load failure nor the key mismatch hint.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with(kError + "加载热更DLL错误：\n")) << errors[0];
    // No second attempt without symbols: the assembly stays unloaded and the setting as it was.
    EXPECT_FALSE(InitVelmor::Success());
    EXPECT_TRUE(controller->usePdb);
    EXPECT_TRUE(InitVelmor::Appdomain()->FindHotType(InitVelmor::HotMainType).IsNone());
}
