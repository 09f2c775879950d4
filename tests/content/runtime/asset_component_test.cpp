/*
 * Exercises the static AssetComponent interface against small bundle packages written to a
 * fixture: first initialising a package from its manifests, then loading assets, shaders and
 * scenes, synchronously and asynchronously. Asynchronous work is driven with Await or RunUntil,
 * after which the tests look at the package record, its two handle maps, the reference counts and
 * the logged messages. Package records and configuration are static, so a package must be
 * initialised before loads can find it, and a repeated Initialize is refused until it is
 * un-initialised. Logs are mostly compared as whole lists, so ClearLog has to separate one
 * expectation from the next.
 */
#include "content/runtime/asset_component.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_base.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_handler.h"
#include "content/runtime/load_handler_factory.h"
#include "content/runtime/load_scene_handler.h"
#include "content/runtime/manifest_reader.h"
#include "tests/content/support/content_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tolva::AssetComponent;
using Tolva::AssetComponentConfig;
using Tolva::AssetLoadMode;
using Tolva::LoadState;
using Tolva::Pooling;

std::string Text(Engine::Ref<Engine::Asset> const& asset)
{
    auto text = asset.As<Engine::TextAsset>();
    return text ? std::string(text->text()) : std::string("<none>");
}

// --- Initialisation

class InitializeTest : public ContentTest::ContentTestBase {
};

// Covers the whole successful path: all manifests are read into the package record, the shader
// bundle is opened as part of Initialize, and shaders can then be fetched by name without a
// manifest path.
TEST_F(InitializeTest, ReadsTheManifestsAndTheShaderBundle)
{
    ContentTest::WriteSamplePackage(fixture, "Main");
    EXPECT_TRUE(Await(AssetComponent::Initialize(std::string("Main"))));
    auto info = AssetComponent::GetBundleRuntimeInfo(std::string("Main"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->LoadFileDic.size(), 6u);
    EXPECT_EQ(info->LoadDependDic.size(), 1u);
    // Compared as a vector, so the order of the group keys is pinned as well as their content.
    EXPECT_EQ(info->LoadGroupDicKey, (std::vector<std::string> { "UI/", "UI/Icons" }));
    EXPECT_FALSE(info->Encrypt);
    EXPECT_TRUE(info->Shader);
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());

    auto shader = AssetComponent::LoadShader("Sprites/Default", std::string("Main"));
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->source, "default shader");
    // Compares references, not source text: the asynchronous form has to hand back the very object
    // the synchronous form returned.
    EXPECT_EQ(Await(AssetComponent::LoadShaderAsync("Sprites/Default", std::string("Main"))), shader);
    EXPECT_FALSE(AssetComponent::LoadShader("No/Such", std::string("Main")));
    // Absent package name: the default package.
    AssetComponentConfig::DefaultBundlePackageName = "Main";
    EXPECT_EQ(AssetComponent::LoadShader("Sprites/Default"), shader);
}

// A package uninitialised while its manifests are being read: that Initialize fails, and one started
// again meanwhile owns the package alone.
TEST_F(InitializeTest, UnInitializeDuringTheReadsFailsThatInitialize)
{
    ContentTest::WriteSamplePackage(fixture, "Main");
    // Both rounds reuse the name "Main". That works because each round ends with the package
    // un-initialised; a record left over from the first round would make the second Initialize a
    // refused duplicate.
    for (bool again : { false, true }) {
        SCOPED_TRACE(again ? "initialised again at once" : "left uninitialised");
        auto first = AssetComponent::Initialize(std::string("Main"));
        // Guards the scenario itself. If the reads had already ended here, the next call would
        // un-initialise a finished package and the test would prove nothing about an interrupted
        // one.
        ASSERT_FALSE(first.IsCompleted());
        AssetComponent::UnInitialize("Main");
        std::optional<Tasks::Task<bool>> second;
        if (again)
            second = AssetComponent::Initialize(std::string("Main"));
        // The interrupted call reports false rather than throwing or hanging, and it is awaited
        // while the second one may still be reading, so any late write from it would land in the
        // new record.
        EXPECT_FALSE(Await(std::move(first)));
        if (again) {
            EXPECT_TRUE(Await(std::move(*second)));
            auto info = AssetComponent::GetBundleRuntimeInfo(std::string("Main"));
            ASSERT_TRUE(info);
            // Six is the same count as after an undisturbed Initialize, so the abandoned reads
            // neither added to nor removed from the record of the second call.
            EXPECT_EQ(info->LoadFileDic.size(), 6u);
            EXPECT_TRUE(info->Shader);
            AssetComponent::UnInitialize("Main");
        } else {
            EXPECT_FALSE(AssetComponent::BundleNameToRuntimeInfo().contains("Main"));
        }
        EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
    }
}

// A failed Initialize still leaves its package registered unless no name was given at all. That
// partial record can serve loads, but it also blocks another Initialize of the same name.
TEST_F(InitializeTest, RefusalsAndMissingFiles)
{
    ContentTest::WriteSamplePackage(fixture, "Main");
    fixture.WriteBundle("NoGroups", "bundle_x", ContentTest::Texts({ { "Assets/X/x.txt", "x" } }));
    // The arguments are the file records, the dependency records and the group list, in that
    // order; nullopt leaves a manifest out, while an empty string writes one without entries.
    fixture.WriteManifests("NoGroups", "<Assets/X/x.txt|bundle_x>", "<d|bundle_d>", std::nullopt);
    fixture.WriteManifests("NoFiles", std::nullopt);

    struct Case {
        char const* name;
        std::optional<std::string> package;
        std::vector<std::string> errors;
        // Whether a record for the package exists after the failure. Only the case without a name
        // leaves nothing behind, as there is no key to store it under.
        bool registered;
    };
    std::vector<Case> cases = {
        { "no name", std::nullopt, { "初始化分包失败: 没有分包名" }, false },
        { "no FileLogs", "NoFiles", { "初始化分包未找到FileLogs 分包名: NoFiles" }, true },
        { "no GroupLogs", "NoGroups", { "初始化分包未找到GroupLogs 分包名: NoGroups" }, true },
        { "no directory", "Nowhere", { "初始化分包未找到FileLogs 分包名: Nowhere" }, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        EXPECT_FALSE(Await(AssetComponent::Initialize(c.package)));
        EXPECT_EQ(Errors(), c.errors);
        // The test of c.package comes first because the nameless case holds nullopt, which must
        // not be dereferenced; the expression is then simply false.
        EXPECT_EQ(c.package && AssetComponent::BundleNameToRuntimeInfo().contains(*c.package), c.registered);
    }
    // The records read before the missing manifest stay, and loads find them.
    auto noGroups = AssetComponent::BundleNameToRuntimeInfo().at("NoGroups");
    EXPECT_EQ(noGroups->LoadFileDic.size(), 1u);
    EXPECT_EQ(noGroups->LoadDependDic.size(), 1u);
    EXPECT_EQ(Text(AssetComponent::Load("Assets/X/x.txt", std::string("NoGroups"))), "x");
    // A later Initialize is refused as a duplicate until the package is un-initialised.
    ClearLog();
    EXPECT_FALSE(Await(AssetComponent::Initialize(std::string("NoGroups"))));
    EXPECT_EQ(Errors(), (std::vector<std::string> { "NoGroups 重复初始化" }));

    // A second Initialize while the first still reads is refused at once; the first carries on.
    ClearLog();
    auto first = AssetComponent::Initialize(std::string("Main"));
    auto second = AssetComponent::Initialize(std::string("Main"));
    // A refusal finishes inside the call, so its result can be read without stepping any frames.
    // The first task is still pending at this point and is awaited only afterwards.
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_FALSE(second.Result());
    EXPECT_EQ(Errors(), (std::vector<std::string> { "Main 重复初始化" }));
    EXPECT_TRUE(Await(std::move(first)));
}

// Bad manifest text is reported by an exception, unlike a missing manifest, which gives false and
// a log line. Records parsed ahead of the bad one are kept in the package.
TEST_F(InitializeTest, MalformedManifestsFailWithTheFormatErrorAndKeepWhatWasRead)
{
    struct Case {
        char const* name;
        std::string fileLogs;
        std::string dependLogs;
        // Number of file records expected to survive. In "repeated name" the records a and b are
        // stored and the third, a again, is rejected, which leaves 2; in "absolute depend bundle"
        // the file manifest is fine and the error comes from the dependency manifest, which leaves
        // 1.
        size_t files;
        std::string mentions;
    };
    std::vector<Case> cases = {
        { "one field", "<a|b1>\n<broken>", "", 1, "fewer than two fields" },
        { "repeated name", "<a|b1>\n<b|b2>\n<a|b3>", "", 2, "repeats the name" },
        { "name leaving the package", "<a|b1>\n<b|../../etc/passwd>", "", 1, "\"..\" segment" },
        { "absolute depend bundle", "<a|b1>", "<d|/etc/passwd>", 1, "absolute" },
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a name of its own, Bad0 to Bad3, because a failed package stays
        // registered and a second Initialize under the same name would be refused before reading
        // anything.
        std::string package = "Bad" + std::to_string(index++);
        fixture.WriteManifests(package, c.fileLogs, c.dependLogs, "");
        auto init = AssetComponent::Initialize(package);
        // Waits for completion without taking the result, so that the stored exception is first
        // raised by Result() inside the try block below.
        ASSERT_TRUE(RunUntil([&] { return init.IsCompleted(); }));
        try {
            (void)init.Result();
            // Reached only if Result() returned normally; without this line a manifest that was
            // wrongly accepted would pass the case unnoticed.
            ADD_FAILURE() << "no format error";
        } catch (Tolva::ManifestFormatError const& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
        }
        // at() throws if the package is not registered, so this line also checks that the record
        // outlived the exception.
        auto info = AssetComponent::BundleNameToRuntimeInfo().at(package);
        EXPECT_EQ(info->LoadFileDic.size(), c.files);
    }
}

// Runs the same protected package three times: with its key, with none and with an empty one.
// Initialize itself succeeds each time as far as the record goes; a wrong key shows up when a
// bundle is opened.
TEST_F(InitializeTest, ProtectedPackageNeedsItsKey)
{
    ContentTest::WriteSamplePackage(fixture, "Main", "s3cret");
    Initialize("Main", "s3cret");
    auto info = AssetComponent::GetBundleRuntimeInfo(std::string("Main"));
    EXPECT_TRUE(info->Encrypt);
    EXPECT_EQ(info->SecretKey, std::u16string(u"s3cret"));
    // The shader bundle is decrypted with the same key.
    EXPECT_TRUE(AssetComponent::LoadShader("Sprites/Default", std::string("Main")));
    EXPECT_EQ(Text(AssetComponent::Load("Assets/A/a.txt", std::string("Main"))), "alpha");
    EXPECT_EQ(Text(Await(AssetComponent::LoadAsync(std::string("Assets/B/b.txt"), std::string("Main")))), "beta");
    // Two outcomes are accepted: no error at all, or the single message about a dependency called
    // "nowhere" that has no record. Anything else, such as a decryption error, fails the test.
    EXPECT_TRUE(Errors().empty() || Errors() == std::vector<std::string> { "依赖的资源没有找到对应的类: nowhere" });

    // Without the key the same bytes are no bundle: an error naming it, no asset.
    AssetComponent::UnInitializeAll();
    ClearLog();
    Initialize("Main");
    EXPECT_FALSE(AssetComponent::Load("Assets/A/a.txt", std::string("Main")));
    bool named = false;
    // Only the bundle name is searched for, so the rest of the message may change without breaking
    // the test.
    for (auto const& line : Errors())
        named = named || line.find("bundle_a") != std::string::npos;
    EXPECT_TRUE(named) << testing::PrintToString(Errors());

    // An empty key counts as a key (Encrypt with no characters); such a key cannot decrypt.
    AssetComponent::UnInitializeAll();
    ClearLog();
    Initialize("Main", "");
    EXPECT_TRUE(AssetComponent::GetBundleRuntimeInfo(std::string("Main"))->Encrypt);
    EXPECT_FALSE(AssetComponent::Load("Assets/A/a.txt", std::string("Main")));
    EXPECT_FALSE(Errors().empty());
}

// Lacking a shader bundle is a normal state: Initialize succeeds, shader loads return nothing and
// no error is logged. Asking for a package that was never initialised does log one.
TEST_F(InitializeTest, PackageWithoutShaderBundle)
{
    fixture.WriteBundle("Plain", "bundle_p", ContentTest::Texts({ { "Assets/P/p.txt", "p" } }));
    fixture.WriteManifests("Plain", "<Assets/P/p.txt|bundle_p>");
    Initialize("Plain");
    EXPECT_FALSE(AssetComponent::GetBundleRuntimeInfo(std::string("Plain"))->Shader);
    EXPECT_FALSE(AssetComponent::LoadShader("Sprites/Default", std::string("Plain")));
    EXPECT_FALSE(Await(AssetComponent::LoadShaderAsync("Sprites/Default", std::string("Plain"))));
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(AssetComponent::LoadShader("Sprites/Default", std::string("Other")));
    EXPECT_EQ(Errors(), (std::vector<std::string> { "加载Shader没有此分包: Other" }));
    ClearLog();
    EXPECT_FALSE(AssetComponent::GetBundleRuntimeInfo(std::string("Other")));
    EXPECT_FALSE(AssetComponent::GetBundleRuntimeInfo(std::nullopt)); // absent is not the default
    EXPECT_EQ(Errors(), (std::vector<std::string> { "初始化的分包里没有这个分包: Other", "初始化的分包里没有这个分包: " }));
}

// --- Develop mode refuses everything with its messages.

TEST_F(InitializeTest, DevelopModeRefusals)
{
    ContentTest::WriteSamplePackage(fixture, "Main");
    // Must come before the switch to Develop, since Initialize is refused in that mode and the
    // later calls need a registered package to show that its record is left alone.
    Initialize("Main");
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
    ClearLog();

    // Checks that exactly one line was logged in total and that it has the given severity, then
    // clears the log so the next call starts from nothing. An extra line of any type fails the
    // first comparison.
    auto expectOnly = [&](char const* what, Engine::LogType type, std::string const& message) {
        SCOPED_TRACE(what);
        EXPECT_EQ(_log->Lines(), (std::vector<std::string> { message }));
        EXPECT_EQ(_log->Lines(type).size(), 1u);
        ClearLog();
    };
    EXPECT_FALSE(Await(AssetComponent::Initialize(std::string("Other"))));
    expectOnly("initialize", Engine::LogType::Log, "AssetLoadMode = Develop 不需要初始化Bundle配置文件");
    EXPECT_FALSE(AssetComponent::Load("Assets/A/a.txt", std::string("Main")));
    expectOnly("load", Engine::LogType::Error, "加载资源: Assets/A/a.txt 失败(资源加载Develop模式只能在编辑器下运行)");
    EXPECT_FALSE(Await(AssetComponent::LoadAsync(std::string("Assets/A/a.txt"))));
    expectOnly("load async", Engine::LogType::Error, "加载资源: Assets/A/a.txt 失败(资源加载Develop模式只能在编辑器下运行)");
    EXPECT_FALSE(AssetComponent::LoadShader("Sprites/Default", std::string("Main")));
    expectOnly("shader", Engine::LogType::Error, "资源加载Develop模式只能在编辑器下运行");
    EXPECT_TRUE(AssetComponent::GetBundleRuntimeInfo(std::string("Main"))); // still returned
    expectOnly("runtime info", Engine::LogType::Error, "资源加载Develop模式只能在编辑器下运行");
    AssetComponent::UnLoadByPath("Assets/A/a.txt");
    expectOnly("unload", Engine::LogType::Log, "AssetLoadMode = Develop 不需要卸载");
    AssetComponent::UnLoadAllAssets();
    expectOnly("unload all", Engine::LogType::Log, "AssetLoadMode = Develop 不需要卸载");
    // Un-initialising is refused too, so the package is still registered afterwards. Tests that
    // want to remove a package have to do it in another load mode.
    AssetComponent::UnInitializeAll();
    expectOnly("uninitialize", Engine::LogType::Log, "AssetLoadMode = Develop 无法取消初始化分包");
    EXPECT_TRUE(AssetComponent::BundleNameToRuntimeInfo().contains("Main"));

    // Own-handle and scene forms still hand out an unregistered handle without loaders.
    std::shared_ptr<Tolva::LoadHandler> handler;
    int completed = 0;
    EXPECT_FALSE(AssetComponent::Load(handler, "Assets/A/a.txt", std::string("Main")));
    ASSERT_TRUE(handler);
    EXPECT_FALSE(handler->MainLoader());
    auto async = AssetComponent::LoadAsync(handler, "Assets/A/a.txt", std::string("Main"));
    EXPECT_TRUE(async.IsCompleted());
    auto onCompleted = handler->AddCompleted([&](auto const&) { ++completed; });
    EXPECT_EQ(AssetComponent::GetBundleRuntimeInfo(std::string("Main"))->UnLoadHandler.size(), 0u);
    auto scene = AssetComponent::LoadScene(ContentTest::kLevelScene);
    ASSERT_TRUE(scene);
    // Progress is on a scale of 0 to 100, and a scene handle with nothing to load counts as
    // complete.
    EXPECT_EQ(scene->GetProgress(), 100.f);
    std::shared_ptr<Tolva::LoadSceneHandler> sceneHandle;
    EXPECT_TRUE(AssetComponent::LoadSceneAsync(sceneHandle, ContentTest::kLevelScene).IsCompleted());
    EXPECT_TRUE(sceneHandle);
    sceneHandle->UnLoad(); // does nothing, says nothing
    EXPECT_FALSE(sceneHandle->UnloadFinish);
}

// --- Loading

class LoadTest : public ContentTest::ContentTestBase {
protected:
    // The base set-up comes first because it prepares the fixture the package is written to.
    // Setting the default name lets tests leave out the package argument, and the final ClearLog
    // keeps messages from initialisation out of their error lists.
    void SetUp() override
    {
        ContentTestBase::SetUp();
        ContentTest::WriteSamplePackage(fixture, "Main");
        Initialize("Main");
        AssetComponentConfig::DefaultBundlePackageName = "Main";
        ClearLog();
    }
    static std::shared_ptr<Tolva::BundleRuntimeInfo> Info() { return AssetComponent::BundleNameToRuntimeInfo().at("Main"); }
    // Uses at(), so a mistyped path throws instead of inserting an empty entry into the map under
    // test.
    static std::shared_ptr<Tolva::LoadFile> Loader(std::string const& path) { return Info()->LoadFileDic.at(path); }
};

// A shared load is keyed by path: its one handle holds one reference however often it is asked
// for. A load into a caller's handle creates a new handle, with a reference of its own, on each
// call.
TEST_F(LoadTest, SharedLoadsKeepOneHandlePerPath)
{
    auto first = AssetComponent::Load("Assets/A/a.txt");
    auto second = AssetComponent::Load("Assets/A/a.txt", std::string("Main"));
    EXPECT_EQ(Text(first), "alpha");
    EXPECT_EQ(first, second);
    // Two loads, one reference. The second call found the handle of the first, so a single unload
    // by path is enough to release the file.
    EXPECT_EQ(Loader("Assets/A/a.txt")->RefCount(), 1);
    auto info = Info();
    ASSERT_EQ(info->AllAssetLoadHandler.size(), 1u);
    auto handler = info->AllAssetLoadHandler.at("Assets/A/a.txt");
    // True on the shared handle and false on the callers' own handles below, so the flag must not
    // be read as "the caller holds a handle".
    EXPECT_TRUE(handler->HaveHandler);
    EXPECT_TRUE(handler->isPool);
    // A shared handle is listed twice: by path in AllAssetLoadHandler and by UniqueId in
    // UnLoadHandler. An own handle appears only in the second map.
    EXPECT_EQ(info->UnLoadHandler.at(handler->UniqueId), handler);
    // The asynchronous shared load of a loaded path returns the same asset at once.
    auto again = AssetComponent::LoadAsync(std::string("Assets/A/a.txt"));
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_EQ(again.Result(), first);

    // Own handles: one per call, each with its references.
    std::shared_ptr<Tolva::LoadHandler> h1, h2;
    EXPECT_EQ(AssetComponent::Load(h1, "Assets/A/a.txt"), first);
    EXPECT_EQ(AssetComponent::Load(h2, "Assets/A/a.txt", Pooling::Yes), first);
    EXPECT_NE(h1->UniqueId, h2->UniqueId);
    EXPECT_FALSE(h1->HaveHandler);
    EXPECT_FALSE(h1->isPool);
    EXPECT_TRUE(h2->isPool);
    // One reference for the shared handle plus one each for h1 and h2 makes 3. UnLoadHandler
    // likewise holds three entries, while the map by path still holds one.
    EXPECT_EQ(Loader("Assets/A/a.txt")->RefCount(), 3);
    EXPECT_EQ(info->UnLoadHandler.size(), 3u);
    EXPECT_EQ(info->AllAssetLoadHandler.size(), 1u);

    // Own handles are not found by path.
    AssetComponent::UnLoadByPath("Assets/B/b.txt");
    EXPECT_EQ(Errors(), (std::vector<std::string> { "卸载没有找到这个资源的Handler: Assets/B/b.txt" }));
}

// Every load form resolves the package before anything else and, when that fails, returns an empty
// result at once with one error.
TEST_F(LoadTest, PackageLookups)
{
    struct Case {
        char const* name;
        Tolva::PackageName package;
        std::string error;
    };
    // Undoes the default chosen in SetUp; otherwise the case with an absent name would resolve to
    // "Main" and load successfully.
    AssetComponentConfig::DefaultBundlePackageName = "";
    std::vector<Case> cases = {
        { "absent with no default", std::nullopt, "分包没有初始化" },
        { "empty name", std::string(""), "分包没有初始化" },
        { "unknown", std::string("Other"), "Other分包没有初始化" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a real handle on purpose, so the later check for null proves that a failed
        // lookup clears the caller's pointer instead of leaving a stale handle in it.
        std::shared_ptr<Tolva::LoadHandler> handler = Tolva::LoadHandlerFactory::CreateLoadHandler("Assets/A/a.txt", "Main", false, false);
        ClearLog();
        EXPECT_FALSE(AssetComponent::Load("Assets/A/a.txt", c.package));
        EXPECT_FALSE(AssetComponent::Load(handler, "Assets/A/a.txt", c.package));
        EXPECT_FALSE(handler);
        auto shared = AssetComponent::LoadAsync(std::string("Assets/A/a.txt"), c.package);
        ASSERT_TRUE(shared.IsCompleted());
        EXPECT_FALSE(shared.Result());
        auto own = AssetComponent::LoadAsync(handler, "Assets/A/a.txt", c.package);
        ASSERT_TRUE(own.IsCompleted());
        EXPECT_FALSE(own.Result());
        EXPECT_FALSE(AssetComponent::LoadScene(ContentTest::kLevelScene, c.package));
        std::shared_ptr<Tolva::LoadSceneHandler> scene;
        EXPECT_TRUE(AssetComponent::LoadSceneAsync(scene, ContentTest::kLevelScene, c.package).IsCompleted());
        EXPECT_FALSE(scene);
        // Six calls are made per case, namely a shared load, an own load and a scene load, each in
        // both synchronous and asynchronous form, and each logs the same message once.
        EXPECT_EQ(Errors(), std::vector<std::string>(6, c.error));
    }
}

// A path without a record still gets a handle, registered like any other, so the caller can unload
// it in the usual way.
TEST_F(LoadTest, PathWithoutRecordYieldsNoAssetAndUnloadsSafely)
{
    EXPECT_FALSE(AssetComponent::Load("Assets/None.txt"));
    EXPECT_EQ(Errors(), (std::vector<std::string> { "没有找到资源: Assets/None.txt" }));
    EXPECT_FALSE(Await(AssetComponent::LoadAsync(std::string("Assets/Also/None.txt"))));
    std::shared_ptr<Tolva::LoadHandler> own;
    EXPECT_FALSE(Await(AssetComponent::LoadAsync(own, "Assets/Own/None.txt")));
    EXPECT_FALSE(own->Asset);
    ClearLog();
    AssetComponent::UnLoadByPath("Assets/None.txt");
    AssetComponent::UnLoadByPath("Assets/Also/None.txt");
    AssetComponent::UnLoad(own);
    // Unloading a path that has no handle would log an error, so the silence here shows that both
    // failed shared loads had registered one.
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
    EXPECT_TRUE(Info()->UnLoadHandler.empty());
}

// The first request creates the handle and starts loading; the second finds it in the Loading
// state and only joins the queue of waiters.
TEST_F(LoadTest, ConcurrentSharedAsynchronousLoadsShareOneHandleAndRequest)
{
    std::vector<std::string> order;
    // The name is taken by value so that it lives in the coroutine frame. The captured reference
    // to order belongs to the lambda object, which must therefore outlive both tasks.
    auto caller = [&](std::string name) -> Tasks::Task<Engine::Ref<Engine::Asset>> {
        auto asset = co_await AssetComponent::LoadAsync(std::string("Assets/B/b.txt"));
        order.push_back(name);
        co_return asset;
    };
    auto first = caller("first");
    auto second = caller("second");
    auto info = Info();
    ASSERT_EQ(info->AllAssetLoadHandler.size(), 1u);
    auto handler = info->AllAssetLoadHandler.at("Assets/B/b.txt");
    EXPECT_EQ(handler->LoadState, LoadState::Loading);
    // Both callers sit in the queue, including the one that started the load, so whoever completes
    // the handle has to resume every entry.
    EXPECT_EQ(handler->AwaitEtTasks.size(), 2u);
    auto a = Await(std::move(first));
    auto b = Await(std::move(second));
    // Waiters are resumed in the order in which they asked.
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(Text(a), "beta");
    EXPECT_EQ(a, b);
    // Two callers but one handle, hence one reference on the file and one on the dependency it
    // shares with the scene.
    EXPECT_EQ(Loader("Assets/B/b.txt")->RefCount(), 1);
    EXPECT_EQ(Info()->LoadDependDic.at("dep_shared")->RefCount(), 1);
    EXPECT_TRUE(handler->AwaitEtTasks.empty());
}

// A synchronous load must not wait for the running asynchronous one, nor create a second asset. It
// is tried at two stages, because interrupting the file reads logs nothing while interrupting
// bundle creation does.
TEST_F(LoadTest, SynchronousSharedLoadDuringAnAsynchronousOne)
{
    // While the files are read: forced at once; the asynchronous caller later gets the same asset.
    auto async = AssetComponent::LoadAsync(std::string("Assets/A/a.txt"));
    auto now = AssetComponent::Load("Assets/A/a.txt");
    EXPECT_EQ(Text(now), "alpha");
    EXPECT_EQ(Await(std::move(async)), now);
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());

    // While the bundle is created: the forced-finish message, and still one asset.
    auto loader = Loader("Assets/B/b.txt");
    auto pending = AssetComponent::LoadAsync(std::string("Assets/B/b.txt"));
    // Steps until the bytes have been read and bundle creation is under way, which is the stage
    // where forcing the load has to report itself.
    ASSERT_TRUE(RunUntil([&] { return loader->IsCreatingBundle(); }));
    auto forced = AssetComponent::Load("Assets/B/b.txt");
    EXPECT_EQ(Text(forced), "beta");
    EXPECT_NE(std::find(Errors().begin(), Errors().end(), "触发强制加载, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: Assets/B/b.txt\nAssetBundle包名: bundle_b"), Errors().end())
        << testing::PrintToString(Errors());
    EXPECT_EQ(Await(std::move(pending)), forced);
}

// LoadState becomes Finish once the bundles are ready, which is before the asset itself has
// arrived. A request in that gap must not take Finish to mean that handle->Asset is already set.
TEST_F(LoadTest, SharedRequestWhileTheAssetRequestRunsWaitsForTheAsset)
{
    auto info = Info();
    auto first = AssetComponent::LoadAsync(std::string("Assets/A/a.txt"));
    auto handler = info->AllAssetLoadHandler.at("Assets/A/a.txt");
    ASSERT_TRUE(RunUntil([&] { return handler->LoadState == LoadState::Finish; }));
    // Confirms that the gap was really hit; if the asset request had ended too, the second load
    // would complete at once and test something else.
    ASSERT_TRUE(handler->IsAssetRequestRunning());
    auto second = AssetComponent::LoadAsync(std::string("Assets/A/a.txt"));
    EXPECT_FALSE(second.IsCompleted());
    auto a = Await(std::move(first));
    auto b = Await(std::move(second));
    EXPECT_EQ(Text(b), "alpha");
    EXPECT_EQ(a, b);

    // The synchronous form in the same window loads the asset on the spot.
    AssetComponent::UnLoadByPath("Assets/A/a.txt");
    auto third = AssetComponent::LoadAsync(std::string("Assets/A/a.txt"));
    // Looked up again because the unload removed the earlier entry for this path, so the new load
    // registered a handle afresh.
    handler = info->AllAssetLoadHandler.at("Assets/A/a.txt");
    ASSERT_TRUE(RunUntil([&] { return handler->LoadState == LoadState::Finish; }));
    auto sync = AssetComponent::Load("Assets/A/a.txt");
    EXPECT_EQ(Text(sync), "alpha");
    EXPECT_EQ(Await(std::move(third)), sync);
}

// The handle is assigned and registered before the call returns, so a caller can unload it or
// listen on it while the load is still running.
TEST_F(LoadTest, OwnAsynchronousLoadHandsOutTheHandleAtOnce)
{
    std::shared_ptr<Tolva::LoadHandler> handler;
    auto load = AssetComponent::LoadAsync(handler, "Assets/B/b.txt", Pooling::Yes);
    ASSERT_TRUE(handler);
    EXPECT_FALSE(handler->HaveHandler);
    EXPECT_TRUE(handler->isPool);
    EXPECT_EQ(Info()->UnLoadHandler.count(handler->UniqueId), 1u);
    EXPECT_FALSE(load.IsCompleted());
    EXPECT_EQ(Text(Await(std::move(load))), "beta");
    EXPECT_EQ(Text(handler->Asset), "beta");
    // The finished load stays out of the map by path, so a later shared request for b.txt would
    // not pick up this caller's handle.
    EXPECT_EQ(Info()->AllAssetLoadHandler.size(), 0u);

    // The second half alone, on a handle of the caller's.
    auto own = Tolva::LoadHandlerFactory::CreateLoadHandler("Assets/A/a.txt", "Main", false, false);
    Tasks::TaskCompletionSource<Engine::Ref<Engine::Asset>> finish;
    // The asset is delivered through the completion source; the awaited task only tells that the
    // work has ended, by which time the source must have been completed.
    Await(AssetComponent::LoadAsyncTcs(own, "Assets/A/a.txt", finish));
    ASSERT_TRUE(finish.IsCompleted());
    EXPECT_EQ(Text(finish.Result()), "alpha");
}

// Completed listeners added right after the call hear of the end, whether the path has bundles or
// no record at all.
TEST_F(LoadTest, OwnAsynchronousLoadCompletesNoEarlierThanTheCallerCanListen)
{
    for (std::string path : { "Assets/B/b.txt", "Assets/Own/None.txt" }) {
        SCOPED_TRACE(path);
        std::shared_ptr<Tolva::LoadHandler> handler;
        auto load = AssetComponent::LoadAsync(handler, path);
        ASSERT_TRUE(handler);
        // Holds for the path without a record as well: the failure is not reported inside the
        // call, since a listener attached afterwards would then miss it.
        EXPECT_FALSE(load.IsCompleted());
        int completed = 0;
        auto onCompleted = handler->AddCompleted([&](auto const&) { ++completed; });
        Await(std::move(load));
        // Exactly one notification for each load, whether it ended with an asset or without one.
        EXPECT_EQ(completed, 1);
        AssetComponent::UnLoad(handler);
    }
}

// The requested type acts in two ways. On a fresh load it filters what is taken from the bundle
// and may find nothing; on a shared handle that already holds an asset it is a check, and a
// mismatch throws.
TEST_F(LoadTest, TypedForms)
{
    auto shader = AssetComponent::Load<Engine::Shader>("Assets/S/s.shader");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->source, "shader source");
    auto text = Await(AssetComponent::LoadAsync<Engine::TextAsset>(std::string("Assets/A/a.txt")));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "alpha");
    // A fresh load filtered by another type finds nothing.
    std::shared_ptr<Tolva::LoadHandler> handler;
    EXPECT_FALSE(AssetComponent::Load<Engine::Texture2D>(handler, "Assets/C/c.txt"));
    EXPECT_FALSE(Await(AssetComponent::LoadAsync<Engine::Texture2D>(handler, "Assets/C/c.txt")));
    // A shared handle already holding an asset of another type: a type error.
    EXPECT_THROW((void)AssetComponent::Load<Engine::Shader>("Assets/A/a.txt"), Tolva::AssetTypeError);
    // This path was loaded as a shader above, so the call finishes at once. The mismatch is stored
    // in the task and thrown only when Result() is read.
    auto wrong = AssetComponent::LoadAsync<Engine::Texture2D>(std::string("Assets/S/s.shader"));
    ASSERT_TRUE(wrong.IsCompleted());
    EXPECT_THROW((void)wrong.Result(), Tolva::AssetTypeError);
    // Typed forms of the package record.
    EXPECT_EQ(Info()->Load<Engine::TextAsset>("Assets/A/a.txt"), text);
}

// Scene loads open bundles and count references as asset loads do, but are never shared by path.
TEST_F(LoadTest, SceneBundles)
{
    auto scene = AssetComponent::LoadScene(ContentTest::kLevelScene);
    ASSERT_TRUE(scene);
    EXPECT_TRUE(scene->FileAssetBundle);
    EXPECT_TRUE(scene->HaveHandler);
    // The scene is registered by UniqueId alone, so it has to be unloaded through its handle and
    // not by its path.
    EXPECT_EQ(Info()->AllAssetLoadHandler.size(), 0u);
    EXPECT_EQ(Info()->UnLoadHandler.at(scene->UniqueId), scene);
    EXPECT_EQ(Info()->LoadDependDic.at("dep_shared")->RefCount(), 1);

    auto async = Await(AssetComponent::LoadSceneAsync(std::string(ContentTest::kLevelScene)));
    ASSERT_TRUE(async);
    // A second request for the same scene gets a second handle, and the dependency count rises
    // from 1 to 2 to match; both handles must be unloaded before the dependency is free.
    EXPECT_NE(async, scene);
    EXPECT_TRUE(async->FileAssetBundle);
    EXPECT_EQ(Info()->LoadDependDic.at("dep_shared")->RefCount(), 2);
    EXPECT_EQ(Info()->BundlePackageName, async->BundlePackageName);
}

// Unloading a handle whose load is still running: its waiters get none, nothing waits forever, and
// a recycled handle is not touched by the old load.
TEST_F(LoadTest, UnloadDuringAnAsynchronousLoad)
{
    // This call starts the load and the next one merely waits on the same handle, which is why the
    // two end differently after the unload.
    auto shared = AssetComponent::LoadAsync(std::string("Assets/A/a.txt"));
    auto waiter = AssetComponent::LoadAsync(std::string("Assets/A/a.txt"));
    AssetComponent::UnLoadByPath("Assets/A/a.txt");
    // The queued waiter is released inside the unload itself, with no frame stepped. The call that
    // started the load is awaited instead, as it may need its running operation to end first.
    ASSERT_TRUE(waiter.IsCompleted());
    EXPECT_FALSE(waiter.Result());
    EXPECT_FALSE(Await(std::move(shared)));

    // The pooled handle is reused at once by another path while the old load is still running.
    auto again = AssetComponent::LoadAsync(std::string("Assets/B/b.txt"));
    AssetComponent::UnLoadByPath("Assets/B/b.txt");
    auto reuse = AssetComponent::Load("Assets/C/c.txt");
    EXPECT_EQ(Text(reuse), "gamma");
    EXPECT_FALSE(Await(std::move(again)));
    // Lets the abandoned load of b.txt run to its end before the handle is examined, because the
    // harm it could do to a recycled handle would come from its late completion.
    ASSERT_TRUE(RunUntil([] { return AssetComponent::OperationsInFlight() == 0; }));
    auto handler = Info()->AllAssetLoadHandler.at("Assets/C/c.txt");
    EXPECT_EQ(handler->AssetPath, "Assets/C/c.txt");
    EXPECT_EQ(Text(handler->Asset), "gamma");
    // Path, asset and state all belong to c.txt, so the old load wrote none of its own results
    // into the reused handle.
    EXPECT_EQ(handler->LoadState, LoadState::Finish);

    std::shared_ptr<Tolva::LoadHandler> own;
    auto ownLoad = AssetComponent::LoadAsync(own, "Assets/A/a.txt");
    // Unloads through the handle received from the call above, before that load has ended; its
    // task must still complete, with no asset.
    AssetComponent::UnLoad(own);
    EXPECT_FALSE(Await(std::move(ownLoad)));
}

}
