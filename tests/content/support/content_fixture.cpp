#include "tests/content/support/content_fixture.h"

#include "content/runtime/asset_component_config.h"
#include "platform/core/process_state.h"
#include "platform/core/utf8.h"
#include "content/format/verify_helper.h"
#include "platform/engine/runtime.h"

#include <cctype>
#include <fstream>

namespace ContentTest {

namespace fs = std::filesystem;

void PackageFixture::WriteBundle(std::string const& package, std::string const& file, std::vector<BundleAsset> const& assets, std::optional<std::string> const& key) const
{
    Engine::AssetBundleWriter writer;
    for (auto const& asset : assets)
        writer.Add(asset.name, asset.type, std::vector<uint8_t>(asset.bytes.begin(), asset.bytes.end()));
    auto bytes = writer.Build();
    if (key)
        Tolva::VerifyHelper::XorTransform(bytes, Velmor::Utf8ToUtf16(*key));
    _root.Write(package + "/" + file, std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

void PackageFixture::WriteManifests(std::string const& package, std::optional<std::string> const& fileLogs, std::optional<std::string> const& dependLogs, std::optional<std::string> const& groupLogs) const
{
    fs::create_directories(PackageDir(package));
    if (fileLogs)
        _root.Write(package + "/FileLogs.txt", *fileLogs);
    if (dependLogs)
        _root.Write(package + "/DependLogs.txt", *dependLogs);
    if (groupLogs)
        _root.Write(package + "/GroupLogs.txt", *groupLogs);
}

void PackageFixture::WriteFile(std::string const& package, std::string const& relative, std::string const& bytes) const
{
    _root.Write(package + "/" + relative, bytes);
}

std::vector<BundleAsset> Texts(std::vector<std::pair<std::string, std::string>> const& entries)
{
    std::vector<BundleAsset> assets;
    for (auto const& [name, text] : entries)
        assets.push_back({ name, text });
    return assets;
}

std::string LevelSceneJson()
{
    return R"({"objects":[{"id":1,"name":"LevelRoot","active":true,"components":[]}]})";
}

void WriteSamplePackage(PackageFixture const& fixture, std::string const& package, std::optional<std::string> const& key)
{
    std::string lower;
    for (char c : package)
        lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    fixture.WriteBundle(package, "bundle_a", Texts({ { "Assets/A/a.txt", "alpha" } }), key);
    fixture.WriteBundle(package, "bundle_b", Texts({ { "Assets/B/b.txt", "beta" } }), key);
    fixture.WriteBundle(package, "bundle_c", Texts({ { "Assets/C/c.txt", "gamma" } }), key);
    fixture.WriteBundle(package, "bundle_s", { { "Assets/S/s.shader", "shader source", Engine::AssetType::Shader } }, key);
    fixture.WriteBundle(package, "bundle_dep", Texts({ { "Assets/Dep/shared.txt", "shared" } }), key);
    fixture.WriteBundle(package, "bundle_ui", Texts({ { "Assets/UI/icon.txt", "icon" }, { "Assets/UI/Icons/x.txt", "x" } }), key);
    fixture.WriteBundle(package, "bundle_icons", Texts({ { "Assets/UI/Icons/x.txt", "x from icons" } }), key);
    fixture.WriteBundle(package, "bundle_scene", { { kLevelScene, LevelSceneJson(), Engine::AssetType::Scene } }, key);
    fixture.WriteBundle(package, "shader_" + lower, { { "Sprites/Default", "default shader", Engine::AssetType::Shader } }, key);
    fixture.WriteManifests(package,
        "<Assets/A/a.txt|bundle_a>\n"
        "<Assets/B/b.txt|bundle_b|dep_shared|Assets/A/a.txt|UI/|nowhere>\n"
        "<Assets/C/c.txt|bundle_c|>\n"
        "<Assets/S/s.shader|bundle_s>\n"
        "<Assets/UI/icon.txt|bundle_ui_file>\n"
        "<Assets/Scenes/Level.scene|bundle_scene|dep_shared|missing_dep>\n",
        "<dep_shared|bundle_dep>\n",
        "<UI/|bundle_ui|dep_shared>\n<UI/Icons|bundle_icons>\n");
}

void ContentTestBase::SetUp()
{
    Velmor::ProcessState::ResetAll();
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Local;
    Tolva::AssetComponentConfig::LocalBundlePath = fixture.Root().string();
    Tolva::AssetComponentConfig::HotfixPath = (fixture.Root() / "hotfix-unused").string();
    _log = std::make_unique<Engine::LogCapture>();
}

void ContentTestBase::TearDown()
{
    // Work still in flight (reads, creations) finishes before the runtime is reset, so none of it
    // resumes inside the next test.
    EXPECT_TRUE(RunUntil([] { return Tolva::AssetComponent::OperationsInFlight() == 0; }));
    Tasks::MainThread::Drain();
    Velmor::ProcessState::ResetAll();
    Engine::AssetBundle::UnloadAllAssetBundles(true);
    _log.reset();
}

void ContentTestBase::Initialize(std::string const& package, std::optional<std::string> const& key)
{
    ASSERT_TRUE(Await(Tolva::AssetComponent::Initialize(package, key))) << testing::PrintToString(_log->Lines());
}

void ContentTestBase::StepFrame(float dt)
{
    Engine::Runtime::Step(dt);
    Tolva::AssetComponent::Update();
}

bool ContentTestBase::RunUntil(std::function<bool()> const& done)
{
    // Checks before each drain, so a condition that already holds drains nothing.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Tasks::MainThread::Drain();
        if (done())
            return true;
        Tasks::MainThread::WaitForWork(std::chrono::milliseconds(10));
    }
    return true;
}

}
