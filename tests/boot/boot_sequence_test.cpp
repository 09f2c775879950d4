// The boot sequence, the redirections that make and find carriers, and the hot reload, against the
// real hot-object services.
#include "startup/host_root.h"
#include "boot/project/hot_update_loaded_helper.h"
#include "boot/host_component_types.h"
#include "boot/init_velmor.h"
#include "host/hotcode/dll_mgr.h"
#include "boot/registration/adaptor_list.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/life_cycle_mgr.h"

#include "content/runtime/asset_component_config.h"
#include "platform/core/process_state.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/logger.h"
#include "platform/engine/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Interp::Value;

namespace {

// The carrier class of interpreted classes deriving from Engine.Behaviour in these tests.
class GlowCarrier final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Test.GlowCarrier"; }
};

struct GlowAdaptor final : Interp::CrossBindingAdaptor {
    std::string BaseTypeName() const override { return "Engine.Behaviour"; }
    std::string AdaptorTypeName() const override { return name; }
    std::string name = "Test.GlowCarrier";
};

class BootSequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        ASSERT_TRUE(Velmor::Startup::InstallHost());
        Engine::ComponentRegistry::Register<GlowCarrier>("Test.GlowCarrier");
        Velmor::Core::AdaptorList::SetAdaptor("GlowAdaptor", [] () -> std::shared_ptr<Interp::CrossBindingAdaptor> { return std::make_shared<GlowAdaptor>(); });
        Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Develop;
        _previous = fs::current_path();
        fs::current_path(_dir.Path());
        fs::create_directories("Assets/HotUpdateResources/Dll/Hidden~");
        fs::copy_file(fs::path(VELMOR_HOST_FIXTURES) / "RedirectFixture.dll", Velmor::Core::DllMgr::GetDllInEditorPath("HotUpdateScripts"));
        std::ofstream("First.scene") << R"({"objects":[{"id":1,"name":"Boot","components":[{"id":2,"type":"InitVelmor","fields":{"key":"0123456789abcdef"}}]}]})";
        Engine::SceneManager::SetBuildList({ (_dir.Path() / "First.scene").string() });
        ASSERT_TRUE(Engine::SceneManager::LoadScene(0));
    }
    void TearDown() override
    {
        fs::current_path(_previous);
        Velmor::ProcessState::ResetAll();
    }

    Interp::Domain& Domain() { return *InitVelmor::Appdomain(); }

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
    std::string Trace() { return *Static("HotUpdateScripts.Trace", "Take").AsString(); }
    void Frames(int count)
    {
        for (int i = 0; i < count; i++)
            Engine::Runtime::Step(0.02f);
    }
    // Boots; the interpreted trace of the boot.
    std::string Boot()
    {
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
    Engine::LogCapture log(Engine::LogCapture::Forward::No);
    EXPECT_EQ(Boot(), "SetupGame;RunGame;");
    EXPECT_TRUE(InitVelmor::Success());
    EXPECT_NE(Velmor::Core::LifeCycleMgr::Instance(), nullptr);
    auto lines = log.Lines(Engine::LogType::Log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Velmor::Helper::HotUpdateLoadedHelper::kInitLine);
}

TEST_F(BootSequenceTest, AddedInterpretedComponentsAreFoundByTypeByNameAndInTheScene)
{
    Boot();
    auto* object = Engine::SceneObject::Create("Host");
    Value added = Spawn("Add", object);
    ASSERT_TRUE(added.AsInstance());
    Frames(1);
    EXPECT_EQ(Trace(), "awake none 0;");
    auto* carrier = object->GetComponent<Velmor::Core::ComponentAdapter::Adaptor>();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->ILInstance(), *added.AsInstance());

    EXPECT_EQ(Spawn("Get", object), added);
    EXPECT_EQ(Spawn("GetFrom", object->transform()), added);
    EXPECT_EQ(Spawn("ByName", object), added);
    EXPECT_EQ(Spawn("NativeByType", object).AsEngineObject(), object->transform()->GetId());
    EXPECT_TRUE(Spawn("AddByType", object).AsInstance());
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
    EXPECT_EQ(Trace(), "glow awake 1;");
    auto* carrier = object->GetComponent<GlowCarrier>();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(Domain().EngineIdOf(*glow.AsInstance()), carrier->GetId());
}

TEST_F(BootSequenceTest, ClonesCarryCopiesOfTheInterpretedObjects)
{
    Boot();
    auto* object = Engine::SceneObject::Create("Source");
    Value counter = Spawn("Add", object);
    ASSERT_TRUE(Domain().Invoke(counter, "Set", std::vector<Value> { Value(int32_t(3)), Value("orig") }));
    Frames(1);
    Trace();

    Value clone = Spawn("Clone", object);
    ASSERT_TRUE(clone.AsEngineObject());
    auto* copy = dynamic_cast<Engine::SceneObject*>(Engine::Object::Find(*clone.AsEngineObject()));
    ASSERT_NE(copy, nullptr);
    Value copied = Spawn("Get", copy);
    ASSERT_TRUE(copied.AsInstance());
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

TEST_F(BootSequenceTest, HotReloadTwiceTearsDownAndTheNextBootUsesANewDomain)
{
    auto handlerBefore = Engine::Debug::logger().logHandler;
    Boot();
    EXPECT_NE(Engine::Debug::logger().logHandler, handlerBefore);
    Interp::Domain* first = InitVelmor::Appdomain();
    InitVelmor* controller = InitVelmor::Instance();
    Engine::Ref<InitVelmor> old(controller);
    auto* object = Engine::SceneObject::Create("Host");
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
    InitVelmor::HotReload();
    ASSERT_NE(InitVelmor::Instance(), nullptr);

    EXPECT_EQ(Boot(), "SetupGame;RunGame;");
    EXPECT_NE(InitVelmor::Appdomain(), first);
    EXPECT_TRUE(InitVelmor::Success());
}
