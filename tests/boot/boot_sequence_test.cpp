// The boot sequence, the redirections that make and find carriers, and the hot reload, against the
// real hot-object services.
#include "startup/host_root.h"
#include "boot/project/hot_update_loaded_helper.h"
#include "boot/host_component_types.h"
#include "boot/init_velmor.h"
#include "host/hotcode/dll_mgr.h"
#include "boot/registration/adaptor_list.h"
#include "hotobjects/class_bind.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/life_cycle_mgr.h"
#include "hotobjects/loom.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/tasks/block_on.h"
#include "platform/core/process_state.h"
#include "platform/engine/fields/component_registry.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/logger.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/button.h"
#include "platform/interp/domain.h"
#include "platform/tasks/task.h"
#include "tests/content/support/content_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
using Interp::Value;

namespace {

// The carrier class of interpreted classes deriving from Engine.Behaviour in these tests.
class GlowCarrier final : public Engine::ScriptComponent {
public:
    // The same string is registered in SetUp and returned by GlowAdaptor. This name is the link
    // between the interpreted base class and the native carrier, so the three places have to
    // agree.
    std::string_view TypeName() const override { return "Test.GlowCarrier"; }
};

// A native script component for hot code to run routines on.
class RoutineHost final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Test.RoutineHost"; }
};

// Tells the domain that interpreted classes deriving from Engine.Behaviour are carried by the
// component type in name. The name is a field so that a test can point it at a type nobody
// registered.
struct GlowAdaptor final : Interp::CrossBindingAdaptor {
    std::string BaseTypeName() const override { return "Engine.Behaviour"; }
    std::string AdaptorTypeName() const override { return name; }
    std::string name = "Test.GlowCarrier";
};

// Each test starts with a temporary project as the current directory and a first scene holding an
// InitVelmor that has not booted yet. A test may therefore change the assembly, the adaptors or
// the log capture before it calls Boot.
class BootSequenceTest : public testing::Test {
protected:
    // The order matters. Static state is reset before the host is installed, component types and
    // the adaptor are registered before a boot can ask for them, and the files are written before
    // the scene that needs them is loaded.
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        ASSERT_TRUE(Velmor::Startup::InstallHost());
        Engine::ComponentRegistry::Register<GlowCarrier>("Test.GlowCarrier");
        Engine::ComponentRegistry::Register<RoutineHost>("Test.RoutineHost");
        Velmor::Core::AdaptorList::SetAdaptor("GlowAdaptor", [] () -> std::shared_ptr<Interp::CrossBindingAdaptor> { return std::make_shared<GlowAdaptor>(); });
        Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Develop;
        // Remembered before the switch, since the project paths below are relative to the current
        // directory and TearDown has to find its way back.
        _previous = fs::current_path();
        fs::current_path(_dir.Path());
        fs::create_directories("Assets/HotUpdateResources/Dll/Hidden~");
        // The fixture assembly takes the place of HotUpdateScripts at the path the Develop mode
        // reads. copy_file does not create parent directories, so the directory has to exist
        // first.
        fs::copy_file(fs::path(VELMOR_HOST_FIXTURES) / "RedirectFixture.dll", Velmor::Core::DllMgr::GetDllInEditorPath("HotUpdateScripts"));
        // The stream is a temporary, closed and flushed at the end of this statement, so the scene
        // file is complete when LoadScene opens it.
        std::ofstream("First.scene") << R"({"objects":[{"id":1,"name":"Boot","components":[{"id":2,"type":"InitVelmor","fields":{"key":"0123456789abcdef"}}]}]})";
        Engine::SceneManager::SetBuildList({ (_dir.Path() / "First.scene").string() });
        ASSERT_TRUE(Engine::SceneManager::LoadScene(0));
    }
    void TearDown() override
    {
        // Leaves the temporary directory before _dir is destroyed with the fixture; a current
        // directory cannot be removed on some platforms.
        fs::current_path(_previous);
        Velmor::ProcessState::ResetAll();
    }

    // Dereferences the application domain without a test, so it may be called only after a boot
    // has created one.
    Interp::Domain& Domain() { return *InitVelmor::Appdomain(); }

    // A failed call is recorded as a test failure and gives an empty Value, so the test goes on.
    // Tests that expect a managed error call InvokeStatic directly instead. The streamed error
    // text is evaluated only when the expectation fails.
    Value Static(std::string_view type, std::string_view method, std::vector<Value> arguments = {})
    {
        auto result = Domain().InvokeStatic(type, method, arguments);
        EXPECT_TRUE(result) << method << ": " << result.GetError().FullText();
        return result ? result.Value() : Value();
    }
    Value Spawn(std::string_view method, Engine::Object* argument)
    {
        return Static("HotUpdateScripts.Spawner", method, { Value(argument->GetId()) });
    }
    // Taking the trace also empties it: after Boot has returned its two entries, the next call
    // gives only what was written since. Several tests call it just to discard lines they do not
    // check.
    std::string Trace() { return *Static("HotUpdateScripts.Trace", "Take").AsString(); }
    void Frames(int count)
    {
        for (int i = 0; i < count; i++)
            Engine::Runtime::Step(0.02f);
    }
    // Boots; the interpreted trace of the boot.
    std::string Boot()
    {
        // The controller comes from the first scene, so that scene must be loaded. The trace is
        // consumed here, and a test's later Trace calls start after the boot's own entries.
        EXPECT_NE(InitVelmor::Instance(), nullptr);
        InitVelmor::Instance()->LoadHotUpdateCallback();
        EXPECT_NE(InitVelmor::Appdomain(), nullptr);
        return Trace();
    }

    TestSupport::TempDir _dir;
    fs::path _previous;
};

}

TEST_F(BootSequenceTest, TheBootRunsItsStepsInOrder)
{
    // Captures from before the boot, because the last ordinary log line has to be the one of the
    // post-load hook. That shows the hook ran after the other steps that log.
    Engine::LogCapture log(Engine::LogCapture::Forward::No);
    EXPECT_EQ(Boot(), "SetupGame;RunGame;");
    EXPECT_TRUE(InitVelmor::Success());
    EXPECT_NE(Velmor::Core::LifeCycleMgr::Instance(), nullptr);
    auto lines = log.Lines(Engine::LogType::Log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Velmor::Helper::HotUpdateLoadedHelper::kInitLine);
}

TEST_F(BootSequenceTest, AnAssemblyThatDoesNotLoadLeavesTheBootGoingOn)
{
    // Replaces the assembly with 4096 equal bytes, which is no valid library. It has to happen
    // before LoadHotUpdateCallback, since that is when the file is read.
    std::ofstream(Velmor::Core::DllMgr::GetDllInEditorPath("HotUpdateScripts"), std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
    Engine::LogCapture log;
    // Called directly and not through Boot, because Boot reads the interpreted trace and this
    // domain has no Trace class to read it from.
    InitVelmor::Instance()->LoadHotUpdateCallback();
    EXPECT_FALSE(InitVelmor::Success());
    auto errors = log.Lines(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("加载热更DLL错误"), std::string::npos) << errors[0];
    // The services run on an empty domain; the entries find nothing; the post-load hook is reached.
    ASSERT_NE(InitVelmor::Appdomain(), nullptr);
    EXPECT_TRUE(InitVelmor::Appdomain()->FindHotType(InitVelmor::HotMainType).IsNone());
    EXPECT_NE(Velmor::Core::LifeCycleMgr::Instance(), nullptr);
    EXPECT_TRUE(Velmor::Core::Loom::IsActive());
    auto lines = log.Lines(Engine::LogType::Log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Velmor::Helper::HotUpdateLoadedHelper::kInitLine);
    // The queue is shown to work without any hot code: the action is queued now and has run once
    // after a single frame.
    int ran = 0;
    Velmor::Core::Loom::QueueOnMainThread([&] { ran++; });
    Frames(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(BootSequenceTest, AnErrorOfATaskNobodyAwaitsReachesTheExceptionLogOnce)
{
    // Makes a task that fails and drops it. The co_return is never reached, but it makes the inner
    // lambda a coroutine, so the exception is stored in the task instead of being thrown at the
    // caller.
    auto lose = [](char const* what) {
        auto failing = [](char const* text) -> Tasks::Task<> {
            throw std::runtime_error(text);
            co_return;
        };
        // Dropped without an awaiter: its error is unobserved.
        (void)failing(what);
    };
    Boot();
    Engine::LogCapture log;
    // One error is lost after each of two boots with a reload between them. Exactly two exception
    // lines must come out: a handler left over from the first boot would report the second error
    // twice, and a handler not put back would lose it.
    lose("lost after the first boot");
    InitVelmor::HotReload();
    Boot();
    lose("lost after the second boot");
    auto exceptions = log.Lines(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 2u) << testing::PrintToString(exceptions);
    EXPECT_NE(exceptions[0].find("lost after the first boot"), std::string::npos) << exceptions[0];
    EXPECT_NE(exceptions[1].find("lost after the second boot"), std::string::npos) << exceptions[1];
}

TEST_F(BootSequenceTest, AddedInterpretedComponentsAreFoundByTypeByNameAndInTheScene)
{
    Boot();
    auto* object = Engine::SceneObject::Create("Host");
    // Add creates the interpreted object together with its native carrier. The trace entry reads
    // "awake", then the label, then the count, so "none 0" is a Counter whose fields were never
    // set.
    Value added = Spawn("Add", object);
    ASSERT_TRUE(added.AsInstance());
    Frames(1);
    EXPECT_EQ(Trace(), "awake none 0;");
    auto* carrier = object->GetComponent<Velmor::Core::ComponentAdapter::Adaptor>();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->ILInstance(), *added.AsInstance());

    // Equality of values means the same interpreted instance here, so lookup by object, by
    // transform and by name must all lead back to the one made by Add, with no new wrapper around
    // it.
    EXPECT_EQ(Spawn("Get", object), added);
    EXPECT_EQ(Spawn("GetFrom", object->transform()), added);
    EXPECT_EQ(Spawn("ByName", object), added);
    EXPECT_EQ(Spawn("NativeByType", object).AsEngineObject(), object->transform()->GetId());
    EXPECT_TRUE(Spawn("AddByType", object).AsInstance());
    // AddByType put a second component on the same object, so the object and the whole scene both
    // report 2, while the search for a single one still gives the first.
    EXPECT_EQ(Spawn("Count", object).AsNumber<int>(), 2);
    EXPECT_EQ(Static("HotUpdateScripts.Spawner", "Found").AsNumber<int>(), 2);
    EXPECT_EQ(Static("HotUpdateScripts.Spawner", "FoundOne"), added);
}

TEST_F(BootSequenceTest, AnInterpretedClassOfAHostBaseWithItsOwnCarrierGetsThatCarrier)
{
    Boot();
    auto* object = Engine::SceneObject::Create("Glowing");
    Value glow = Spawn("AddGlow", object);
    ASSERT_TRUE(glow.AsInstance());
    // Read without stepping a frame, so Awake has already run by the time AddGlow returns.
    EXPECT_EQ(Trace(), "glow awake 1;");
    auto* carrier = object->GetComponent<GlowCarrier>();
    ASSERT_NE(carrier, nullptr);
    // Checks the link from the other side: the domain must know the interpreted instance by the
    // engine id of its GlowCarrier, not of a general adapter.
    EXPECT_EQ(Domain().EngineIdOf(*glow.AsInstance()), carrier->GetId());
}

TEST_F(BootSequenceTest, FailuresOfAddingFindingAndMessagesAreReportedAsListed)
{
    Boot();
    auto* object = Engine::SceneObject::Create("Host");
    std::string const errorPrefix = "<color=#db4259>[Velmor Error]</color> ";
    struct Case {
        char const* method;
        char const* error;   // the managed error raised to the caller; empty: none
        char const* logged;  // the error line written; empty: none
    };
    // The rows run in order on one object, and the last of them leaves its Quiet carrier on it.
    // The clone after the loop needs that carrier, so moving or removing the row changes the later
    // expectation.
    Case const cases[] = {
        { "AddNullType", "System.NullReferenceException", "" },
        { "GetOnNone", "System.NullReferenceException", "" },
        // A name no component has: none, quietly.
        { "ByUnknownName", "", "" },
        // Its carrier class exists but the class has no Awake to activate it.
        { "AddQuiet", "", "HotUpdateScripts.Quiet不包含Awake方法，无法激活，已跳过" },
    };
    for (auto const& c : cases) {
        Engine::LogCapture log;
        // Invoked without the Static helper, which would turn the managed errors expected in some
        // rows into test failures.
        auto result = Domain().InvokeStatic("HotUpdateScripts.Spawner", c.method, std::vector<Value> { Value(object->GetId()) });
        if (*c.error) {
            ASSERT_FALSE(result) << c.method;
            EXPECT_EQ(result.GetError().typeName, c.error) << c.method;
        } else {
            ASSERT_TRUE(result) << c.method << ": " << result.GetError().FullText();
        }
        auto errors = log.Lines(Engine::LogType::Error);
        if (*c.logged) {
            ASSERT_EQ(errors.size(), 1u) << c.method;
            EXPECT_EQ(errors[0], errorPrefix + c.logged);
        } else {
            EXPECT_TRUE(errors.empty()) << c.method << ": " << errors[0];
        }
    }
    // The clone of an object whose carrier class has no Awake: the engine's error log.
    Engine::LogCapture log;
    // The same sentence as in the last row but without the prefix, because here the engine's own
    // log writes it while it wakes the copied carrier.
    ASSERT_TRUE(Spawn("Clone", object).AsEngineObject());
    auto errors = log.Lines(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "HotUpdateScripts.Quiet不包含Awake方法，无法激活，已跳过");

    // A message to an object that is gone: nothing happens.
    auto* gone = Engine::SceneObject::Create("Gone");
    // The proxy is made while the object is alive and used after it is destroyed. That order
    // matters, as the call must meet a reference whose object is gone and still succeed without
    // logging a line.
    Value proxy = Domain().ToInstance(Value(gone->GetId())).Value();
    Engine::Object::DestroyImmediate(gone);
    log.Clear();
    EXPECT_TRUE(Domain().InvokeStatic("HotUpdateScripts.Spawner", "Self", std::vector<Value> { proxy }));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(BootSequenceTest, AddingByATypeThatIsNoComponentTheDomainKnowsFailsAndAddsNothing)
{
    Boot();
    struct Case {
        char const* type;
        char const* added;  // the added component's type, "null", or the managed error's type
        char const* message;
        char const* logged; // the engine's error line, if any
    };
    // One column serves three outcomes: the type name of the component that was added, "null" when
    // the engine refused, or the type of the managed error. The first two come back as an ordinary
    // string result, the third as a failed call.
    Case const cases[] = {
        { "nested", "HotUpdateScripts.Outer+Nested", "", "" },
        { "host component", "Engine.UI.Text", "", "" },
        // Names the domain's types do not hold.
        { "array", "System.Collections.Generic.KeyNotFoundException", "The given key 'HotUpdateScripts.Counter[]' was not present in the dictionary.", "" },
        { "generic", "System.Collections.Generic.KeyNotFoundException", "The given key 'HotUpdateScripts.Box`1[System.Int32]' was not present in the dictionary.", "" },
        // Known, but nothing a carrier could hold.
        { "open generic", "System.ArgumentException", "AddComponent cannot add HotUpdateScripts.Box`1: it is an open generic type", "" },
        { "abstract", "System.ArgumentException", "AddComponent cannot add HotUpdateScripts.Shape: it is abstract", "" },
        { "interface", "System.ArgumentException", "AddComponent cannot add HotUpdateScripts.IShape: it is an interface", "" },
        { "plain", "System.ArgumentException", "AddComponent cannot add HotUpdateScripts.Plain: it is not a component", "" },
        // Host types are the engine's to refuse.
        { "string", "null", "", "AddComponent: unknown component type 'System.String' on 'Host'" },
        { "transform", "null", "", "AddComponent: unknown component type 'Engine.Transform' on 'Host'" },
    };
    for (auto const& c : cases) {
        auto* object = Engine::SceneObject::Create("Host");
        Engine::LogCapture log;
        auto result = Domain().InvokeStatic("HotUpdateScripts.Spawner", "AddOfType", std::vector<Value> { Value(object->GetId()), Value(c.type) });
        // A new object holds just its transform, so the count is 1 after a refusal and 2 after a
        // success. A carrier created before the type was refused would show up as 2.
        bool added = std::string_view(c.added).starts_with("HotUpdateScripts.") || std::string_view(c.added) == "Engine.UI.Text";
        if (result) {
            EXPECT_EQ(*result->AsString(), c.added) << c.type;
        } else {
            EXPECT_EQ(result.GetError().typeName, c.added) << c.type;
            EXPECT_EQ(result.GetError().message, c.message) << c.type;
        }
        EXPECT_EQ(object->GetAllComponents().size(), added ? 2u : 1u) << c.type << ": a failed add leaves no carrier behind";
        auto errors = log.Lines(Engine::LogType::Error);
        EXPECT_EQ(errors, *c.logged ? std::vector<std::string> { c.logged } : std::vector<std::string> {}) << c.type;
        // Destroyed at once so that the next row starts with a single object named "Host", the
        // name that the engine's error lines quote.
        Engine::Object::DestroyImmediate(object);
    }
    // Of the twelve rows only the nested class is interpreted and woke up. The text component is
    // native and writes no trace, and the refused types never ran any code.
    EXPECT_EQ(Trace(), "nested awake;");
}

TEST_F(BootSequenceTest, AClassOfAHostBaseWithoutItsCarrierClassNeedsAnAdapter)
{
    // Uses the same key as SetUp and so replaces its adaptor. It has to come before Boot, which
    // hands the listed adaptors to the domain.
    Velmor::Core::AdaptorList::SetAdaptor("GlowAdaptor", [] () -> std::shared_ptr<Interp::CrossBindingAdaptor> {
        auto adaptor = std::make_shared<GlowAdaptor>();
        adaptor->name = "Test.NoSuchCarrier";
        return adaptor;
    });
    Boot();
    auto* object = Engine::SceneObject::Create("Glowing");
    Engine::LogCapture log;
    // The adaptor is known but its carrier type is not registered, so the add gives none, logs one
    // error and leaves just the transform on the object.
    EXPECT_TRUE(Spawn("AddGlow", object).IsNone());
    EXPECT_EQ(log.Lines(Engine::LogType::Error), std::vector<std::string> { "<color=#db4259>[Velmor Error]</color> HotUpdateScripts.Glow, need to generate adapter" });
    EXPECT_EQ(object->GetAllComponents().size(), 1u);
}

TEST_F(BootSequenceTest, AnErrorInOneReceiverOfAnUpwardOrBroadcastMessageIsLoggedAndTheOthersReceiveIt)
{
    Boot();
    auto* root = Engine::SceneObject::Create("Root");
    // The failing receiver sits between the two walkers, so a message in either direction has to
    // pass it to reach the far one.
    auto* middle = Engine::SceneObject::Create("Middle", root->transform());
    auto* leaf = Engine::SceneObject::Create("Leaf", middle->transform());
    Spawn("AddWalker", root);
    Spawn("AddFailing", middle);
    Spawn("AddWalker", leaf);
    Frames(1);
    // Discards what the components wrote while they were being added and woken, so that each row
    // below sees only its own message.
    Trace();
    struct Case {
        char const* method;
        Engine::SceneObject* target;
        char const* trace;
    };
    // From the leaf upwards the order is Leaf, Middle, Root, and Middle throws, which leaves two
    // entries. The broadcast reaches Root twice and Middle once. Both rows therefore expect
    // exactly one exception line.
    Case const cases[] = {
        { "Up", leaf, "Leaf.Ping;Root.Ping;" },
        // The receiver twice (the engine's walk includes it), then its descendants.
        { "Broadcast", root, "Root.Ping;Root.Ping;Leaf.Ping;" },
    };
    for (auto const& c : cases) {
        Engine::LogCapture log;
        ASSERT_TRUE(Domain().InvokeStatic("HotUpdateScripts.Spawner", c.method, std::vector<Value> { Value(c.target->GetId()) }));
        EXPECT_EQ(Trace(), c.trace) << c.method;
        auto exceptions = log.Lines(Engine::LogType::Exception);
        ASSERT_EQ(exceptions.size(), 1u) << c.method;
        EXPECT_NE(exceptions[0].find("ping failed"), std::string::npos) << exceptions[0];
        // In the shape of every other hot exception: the interpreted trace under "StackTrace".
        auto const& entries = log.Entries();
        // Looks at the whole log entry because the interpreted trace is kept in the exception's
        // data and not in the text line checked above.
        auto thrown = std::find_if(entries.begin(), entries.end(), [](auto const& e) { return e.type == Engine::LogType::Exception; });
        ASSERT_NE(thrown, entries.end());
        auto trace = thrown->exception->data.find("StackTrace");
        ASSERT_NE(trace, thrown->exception->data.end()) << c.method;
        EXPECT_NE(trace->second.find("Ping"), std::string::npos) << trace->second;
    }
}

TEST_F(BootSequenceTest, ACloneWithoutCarriersGetsItsBindingsBound)
{
    Boot();
    auto* object = Engine::SceneObject::Create("Unbound");
    // The bind component is added from code and nothing has processed it, so the object has a
    // record but no interpreted component. Cloning has to do the binding for the copy.
    auto* bind = object->AddComponent<Velmor::Core::ClassBind>();
    Velmor::Core::ClassData record;
    record.className = "Counter";
    Velmor::Core::ClassField count;
    count.fieldName = "Count";
    count.fieldType = Velmor::Core::FieldType::Number;
    // Field values are kept as text in the record. The expectations on the clone show that "9"
    // arrived as the number 9, and that it was already set when Awake wrote its trace.
    count.value = "9";
    record.fields.push_back(count);
    bind->scriptsToBind.emplace_back(record);

    Value clone = Spawn("Clone", object);
    ASSERT_TRUE(clone.AsEngineObject());
    auto* copy = dynamic_cast<Engine::SceneObject*>(Engine::Object::Find(*clone.AsEngineObject()));
    ASSERT_NE(copy, nullptr);
    Frames(1);
    EXPECT_EQ(Trace(), "awake none 9;");
    Value bound = Spawn("Get", copy);
    ASSERT_TRUE(bound.AsInstance());
    EXPECT_EQ(Domain().GetMember(bound, "Count")->AsNumber<int>(), 9);
    // The source keeps its unbound record.
    EXPECT_TRUE(Spawn("Get", object).IsNone());
}

TEST_F(BootSequenceTest, APrefabLoadedByPathInstantiatesWithItsClassesBoundLikeASceneLoad)
{
    Boot();
    // The default package "Main": the prefab, a texture its child's sprite member binds, and a
    // prefab whose objects do not build.
    ContentTest::PackageFixture package;
    std::string const prefab = R"({"objects": [
      {"id": 1, "name": "Enemy", "transform": {"id": 2, "position": [1, 2, 0]},
       "components": [{"id": 3, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [
         {"className": "Counter", "fields": [{"fieldName": "Count", "fieldType": 0, "value": "3"},
                                             {"fieldName": "Label", "fieldType": 1, "value": "enemy"}]}]}}]},
      {"id": 4, "name": "Eye", "parent": 1,
       "components": [{"id": 5, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [
         {"className": "Eye", "fields": [{"fieldName": "body", "fieldType": 4, "sceneObject": {"$ref": 1}},
                                         {"fieldName": "look", "fieldType": 5, "path": "Assets/Art/tile.png"}]}]}}]}]})";
    // A picture of 6 by 4 pixels with four bytes each, 96 bytes in all. Its size comes back as
    // "6x4" in the Eye's trace, which proves that the texture named by path was really loaded and
    // bound.
    auto png = TestMedia::EncodePng(6, 4, std::vector<uint8_t>(6 * 4 * 4, 0x80));
    package.WriteBundle("Main", "enemy", { { "Assets/Prefabs/Enemy.prefab", prefab, Engine::AssetType::Template } });
    package.WriteBundle("Main", "broken", { { "Assets/Prefabs/Broken.prefab", R"({"objects": [{"id": 1}, {"id": 1}]})", Engine::AssetType::Template } });
    package.WriteBundle("Main", "tile", { { "Assets/Art/tile.png", std::string(png.begin(), png.end()), Engine::AssetType::Texture2D } });
    package.WriteManifests("Main", "<Assets/Art/tile.png|tile>\n<Assets/Prefabs/Broken.prefab|broken>\n<Assets/Prefabs/Enemy.prefab|enemy>\n");
    // Switched after the boot, which still read its assembly in Develop mode. The mode, the paths
    // and the default package must be in place before Initialize, which reads the package written
    // above.
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Local;
    Tolva::AssetComponentConfig::LocalBundlePath = package.Root().string();
    Tolva::AssetComponentConfig::HotfixPath = (package.Root() / "hotfix-unused").string();
    Tolva::AssetComponentConfig::DefaultBundlePackageName = "Main";
    ASSERT_TRUE(Tasks::BlockOn(Tolva::AssetComponent::Initialize("Main")));

    Engine::LogCapture log;
    Value spawned = Static("HotUpdateScripts.Spawner", "SpawnTwice", { Value("Assets/Prefabs/Enemy.prefab") });
    ASSERT_TRUE(spawned.AsString());
    // Each copy's child is bound to the body of its own copy; every class awoke once its copy's
    // values were all in place.
    EXPECT_EQ(*spawned.AsString(), "Enemy(Clone) at 1,2 enemy 3, eye sees its body; Enemy(Clone) at 5,0 enemy 3, eye sees its body");
    // Within a copy the Counter on the parent wakes before the Eye on its child, and the first
    // copy is finished before the second begins. The Eye can name its body because the reference
    // to id 1 was resolved inside its own copy.
    EXPECT_EQ(Trace(), "awake enemy 3;eye awake enemy 6x4;awake enemy 3;eye awake enemy 6x4;");
    EXPECT_TRUE(log.Lines(Engine::LogType::Error).empty()) << testing::PrintToString(log.Lines());
    // Inactive objects are included, so a copy left hidden halfway through would be counted as
    // well. The same search after the typed call must still find two.
    auto copies = Engine::SceneObject::FindAll("Enemy(Clone)", Engine::Object::FindInactive::Include);
    ASSERT_EQ(copies.size(), 2u);
    // The bindings go at the end of the frame, as a scene's do.
    Frames(1);
    for (auto* copy : copies) {
        EXPECT_TRUE(copy->GetComponents<Velmor::Core::ClassBind>().empty());
        EXPECT_EQ(copy->GetComponents<Velmor::Core::ComponentAdapter::Adaptor>().size(), 1u);
    }

    // Typed as the template, the copy could not be returned: said so, and nothing is made.
    auto typed = Domain().InvokeStatic("HotUpdateScripts.Spawner", "SpawnTyped", std::vector<Value> { Value("Assets/Prefabs/Enemy.prefab") });
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.GetError().typeName, "System.ArgumentException");
    EXPECT_EQ(Engine::SceneObject::FindAll("Enemy(Clone)", Engine::Object::FindInactive::Include).size(), 2u);

    // A prefab whose objects do not build: none, and the error names it.
    log.Clear();
    // Both objects of this prefab carry id 1, so it cannot be built. SpawnTwice tries it two
    // times, which accounts for two nulls and two errors.
    EXPECT_EQ(*Static("HotUpdateScripts.Spawner", "SpawnTwice", { Value("Assets/Prefabs/Broken.prefab") }).AsString(), "null; null");
    auto errors = log.Lines(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("Instantiate: Broken")) << errors[0];
    // The package fixture is a local object and goes at the end of this test, so the runtime and
    // the loaded bundles have to let go of its files first.
    Tolva::AssetComponent::UnInitializeAll();
    Engine::AssetBundle::UnloadAllAssetBundles(true);
}

TEST_F(BootSequenceTest, ClonesCarryCopiesOfTheInterpretedObjects)
{
    Boot();
    auto* object = Engine::SceneObject::Create("Source");
    Value counter = Spawn("Add", object);
    // Changes the fields after Add, so the values found on the clone can come only from the live
    // instance and not from the class defaults.
    ASSERT_TRUE(Domain().Invoke(counter, "Set", std::vector<Value> { Value(int32_t(3)), Value("orig") }));
    Frames(1);
    Trace();

    Value clone = Spawn("Clone", object);
    ASSERT_TRUE(clone.AsEngineObject());
    auto* copy = dynamic_cast<Engine::SceneObject*>(Engine::Object::Find(*clone.AsEngineObject()));
    ASSERT_NE(copy, nullptr);
    Value copied = Spawn("Get", copy);
    ASSERT_TRUE(copied.AsInstance());
    // Two instances with equal contents: the clone has its own interpreted object, and its count
    // is already 3 before a frame has run. The trace afterwards shows that its Awake saw the
    // copied values.
    EXPECT_NE(copied, counter);
    EXPECT_EQ(Domain().GetMember(copied, "Count")->AsNumber<int>(), 3);
    Frames(1);
    EXPECT_EQ(Trace(), "awake orig 3;");

    // The instance given as the object to clone: its whole scene object is cloned, the copy returned.
    Value second = Static("HotUpdateScripts.Spawner", "CloneCounter", { counter });
    ASSERT_TRUE(second.AsInstance());
    EXPECT_NE(second, counter);
    EXPECT_NE(second, copied);
    EXPECT_EQ(*Domain().GetMember(second, "Label")->AsString(), "orig");
}

TEST_F(BootSequenceTest, HotReloadReopensTheFirstSceneFromTheTextTheHostHolds)
{
    // As velmor run opens its first scene: the run's settings filled into the text, not the file.
    auto path = (_dir.Path() / "First.scene").string();
    Engine::SceneManager::SetBuildList({ path });
    // The held text names its object "HeldBoot" while the file on disk names it "Boot". Which of
    // the two exists after the reload tells where the scene was read from.
    Engine::SceneManager::SetBuildSceneText(path, R"({"objects":[{"id":1,"name":"HeldBoot","components":[{"id":2,"type":"InitVelmor","fields":{"key":"0123456789abcdef"}}]}]})");
    ASSERT_TRUE(Engine::SceneManager::LoadScene(0));
    EXPECT_EQ(Boot(), "SetupGame;RunGame;");
    InitVelmor::HotReload();
    EXPECT_NE(Engine::SceneObject::Find("HeldBoot"), nullptr);
    EXPECT_EQ(Engine::SceneObject::Find("Boot"), nullptr);
    EXPECT_EQ(Boot(), "SetupGame;RunGame;");
    EXPECT_TRUE(InitVelmor::Success());
}

TEST_F(BootSequenceTest, HotReloadTwiceTearsDownAndTheNextBootUsesANewDomain)
{
    // Taken before the boot installs its own handler. The check after the reload compares against
    // this one, so a handler left in place or wrapped around another would be noticed.
    auto handlerBefore = Engine::Debug::logger().logHandler;
    Boot();
    EXPECT_NE(Engine::Debug::logger().logHandler, handlerBefore);
    Interp::Domain* first = InitVelmor::Appdomain();
    InitVelmor* controller = InitVelmor::Instance();
    Engine::Ref<InitVelmor> old(controller);
    auto* object = Engine::SceneObject::Create("Host");
    // Moved out of the scene so that loading the first scene again would not remove it. If its
    // carrier is gone afterwards, the reload itself took it away.
    Engine::Object::DontDestroyOnLoad(object);
    Spawn("Add", object);
    Engine::Ref<Velmor::Core::ComponentAdapter::Adaptor> carrier(object->GetComponent<Velmor::Core::ComponentAdapter::Adaptor>());
    ASSERT_TRUE(carrier);

    InitVelmor::HotReload();
    // The boot's log handler is taken out again, so reloads do not stack them.
    EXPECT_EQ(Engine::Debug::logger().logHandler, handlerBefore);
    EXPECT_FALSE(carrier);
    EXPECT_FALSE(old);
    EXPECT_FALSE(InitVelmor::Success());
    // The first scene made a new controller; the old domain stays referenced until the next boot.
    ASSERT_NE(InitVelmor::Instance(), nullptr);
    EXPECT_EQ(InitVelmor::Appdomain(), first);
    // A second reload with no boot between them has to cope with a controller that never started
    // and a domain that was already torn down once.
    InitVelmor::HotReload();
    ASSERT_NE(InitVelmor::Instance(), nullptr);

    EXPECT_EQ(Boot(), "SetupGame;RunGame;");
    // Comparing addresses works because the old domain is still held while the new one is made, so
    // the two cannot share the same memory.
    EXPECT_NE(InitVelmor::Appdomain(), first);
    EXPECT_TRUE(InitVelmor::Success());
}

TEST_F(BootSequenceTest, EachHotReloadUnloadsThePreviousDomainOnceTheNextRunsAndItsCodeStops)
{
    // An object that survives every reload, with a native button and a native routine host that the
    // hot code of each boot hooks.
    auto* keeper = Engine::SceneObject::Create("Keeper");
    Engine::Object::DontDestroyOnLoad(keeper);
    auto* button = keeper->AddComponent<Engine::UI::Button>();
    auto* host = keeper->AddComponent<RoutineHost>();
    Engine::LogCapture log;
    // The lines of the hot code's own log that name a generation.
    auto generations = [&] {
        std::vector<std::string> named;
        for (auto const& line : log.Lines(Engine::LogType::Log)) {
            // A log line may go on with a stack trace after a line break, so just its first line
            // is compared. Clearing the log makes the next call start with the following
            // generation.
            std::string first = line.substr(0, line.find('\n'));
            if (first.starts_with("update ") || first.starts_with("tick ") || first.starts_with("click "))
                named.push_back(first);
        }
        log.Clear();
        return named;
    };
    std::vector<Interp::Domain*> domains;
    constexpr int kBoots = 5;
    for (int generation = 1; generation <= kBoots; generation++) {
        if (generation > 1)
            InitVelmor::HotReload();
        EXPECT_EQ(Boot(), "SetupGame;RunGame;");
        domains.push_back(InitVelmor::Appdomain());
        if (generation > 1) {
            // The list counts from 0 and the generations from 1, so in generation 3 this is
            // domains[1], the domain of generation 2.
            Interp::Domain* previous = domains[size_t(generation - 2)];
            // The new domain runs first; the old one goes in the next frame.
            EXPECT_FALSE(previous->IsUnloaded()) << generation;
            Frames(1);
            EXPECT_TRUE(previous->IsUnloaded()) << generation;
            EXPECT_EQ(previous->LiveHandles(), 0) << generation;
            // Even a class that existed in the old domain can no longer be called: the call
            // returns a failure and does not run the code.
            EXPECT_FALSE(previous->InvokeStatic("HotUpdateScripts.Trace", "Take"));
            // Only the button's own native listeners are left from the old code.
            EXPECT_EQ(button->onClick.GetListenerCount(), 0u) << generation;
        }
        EXPECT_FALSE(InitVelmor::Appdomain()->IsUnloaded());
        Static("HotUpdateScripts.Survivors", "Begin", { Value(int32_t(generation)) });
        Static("HotUpdateScripts.Survivors", "AddTicker", { Value(keeper->GetId()) });
        Static("HotUpdateScripts.Survivors", "Listen", { Value(button->GetId()) });
        Static("HotUpdateScripts.Survivors", "Loop", { Value(host->GetId()) });
        // Four frames after the routine's first tick: frames 1 and 2 give a tick each, frames 3
        // and 4 an update and a tick each, and the click follows. That makes the eight lines
        // expected below.
        Frames(4);
        button->onClick.Invoke();
        std::string g = std::to_string(generation);
        // The routine ticks at its start and every frame; the component updates from its third frame.
        std::string tick = "tick " + g, update = "update " + g;
        // The lines cover everything since the previous generation was checked, including the
        // reload and the frame that unloaded the old domain. An old routine, component or listener
        // still running would add a line with the earlier number.
        EXPECT_EQ(generations(), (std::vector<std::string> { tick, tick, tick, update, tick, update, tick, "click " + g }))
            << "generation " << g;
    }
    EXPECT_TRUE(log.Lines(Engine::LogType::Warning).empty()) << testing::PrintToString(log.Lines(Engine::LogType::Warning));
    EXPECT_TRUE(log.Lines(Engine::LogType::Error).empty()) << testing::PrintToString(log.Lines(Engine::LogType::Error));
    EXPECT_TRUE(log.Lines(Engine::LogType::Exception).empty()) << testing::PrintToString(log.Lines(Engine::LogType::Exception));
}
