/*
 * Checks the helpers that link scene objects with their interpreted components, turn texts into
 * interpreted values and supply a domain when the application is not playing. The component tests
 * attach interpreted classes with AddHot and compare what a lookup returns with the instance the
 * carrier holds. The conversion tests separate three outcomes: a value, None for a type that is
 * not handled, and an error for text that cannot be read. One test changes the working directory
 * and the playing flag, which belong to the whole process, and puts both back at its end.
 */
#include "hotobjects/tools.h"

#include "tests/hotobjects/hot_fixture.h"

#include "host/hotcode/const_mgr.h"
#include "host/hotcode/dll_mgr.h"
#include "platform/engine/application.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

using namespace Velmor::Core;
using namespace HotTest;

namespace {

class ToolsTest : public HotObjectsTest { };

TEST_F(ToolsTest, GetHotComponentMatchesBaseClassAndSubclassInComponentOrder)
{
    auto* object = Engine::SceneObject::Create("hot");
    auto* base = AddHot(*object, "BaseHot");
    auto* sub = AddHot(*object, "SubHot");
    AddHot(*object, "Probe");
    auto asBase = Tools::GetHotComponent(object, "HotUpdateScripts.BaseHot");
    // SubHot counts as a BaseHot, so both are found, in the order they were added; Probe is
    // unrelated and left out.
    ASSERT_EQ(asBase.size(), 2u);
    EXPECT_EQ(asBase[0], base->ILInstance());
    EXPECT_EQ(asBase[1], sub->ILInstance());
    auto asSub = Tools::GetHotComponent(object, HotType("HotUpdateScripts.SubHot"));
    ASSERT_EQ(asSub.size(), 1u);
    EXPECT_EQ(asSub[0], sub->ILInstance());
    // An unknown class name gives an empty list, not an error.
    EXPECT_TRUE(Tools::GetHotComponent(object, "HotUpdateScripts.Missing").empty());
    // The way back: from an interpreted instance to the scene object that carries it, given either
    // as an instance or wrapped in a value.
    EXPECT_EQ(Tools::FindGOForHotClass(sub->ILInstance()), object);
    EXPECT_EQ(Tools::GetSceneObject(Interp::Value(sub->ILInstance())), object);
    // Assignable from subclass to base class only, never the other way round.
    EXPECT_TRUE(Tools::CanAssignTo(sub->ILInstance(), HotType("HotUpdateScripts.BaseHot")));
    EXPECT_FALSE(Tools::CanAssignTo(base->ILInstance(), HotType("HotUpdateScripts.SubHot")));
}

TEST_F(ToolsTest, OutsidePlayOneDomainIsMadeAndKept)
{
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    fs::path previous = fs::current_path();
    // With the temporary directory as the working directory, a relative assembly path resolves
    // inside it, and the test decides whether the assembly exists.
    fs::current_path(dir.Path());
    Engine::Application::SetIsPlaying(false);
    // Static, so the lambda below can count without capturing anything.
    static int registered = 0;
    Tools::SetRegistrations([](Interp::Domain&) { registered++; });
    fs::path dll = DllMgr::GetDllInEditorPath(ConstMgr::MainHotDLLName);
    fs::create_directories(dll.parent_path());

    // No assembly yet: none, with the reason, and nothing kept.
    Engine::LogCapture log;
    EXPECT_EQ(Tools::Domain(), nullptr);
    EXPECT_TRUE(log.Contains("DLL not found")) << log.Lines().size();

    fs::copy_file(fs::path(VELMOR_HOTOBJECTS_FIXTURES) / "HotObjects.dll", dll);
    log.Clear();
    Interp::Domain* first = Tools::Domain();
    ASSERT_NE(first, nullptr) << (log.Lines().empty() ? "" : log.Lines()[0]);
    // Outside play the helpers use a domain of their own, even though the fixture has one loaded.
    EXPECT_NE(first, &FixtureDomain());
    EXPECT_TRUE(Tools::GetHotType("HotUpdateScripts.Probe"));
    EXPECT_EQ(Tools::Domain(), first);
    EXPECT_TRUE(Tools::HasHotType("HotUpdateScripts.Holder"));
    EXPECT_EQ(Tools::Domain(), first);
    // One registration in total, over the failed attempt and the five calls after it: the domain
    // is set up once and then reused.
    EXPECT_EQ(registered, 1);
    Engine::Application::SetIsPlaying(true);
    // Leaves the temporary directory before `dir` goes out of scope.
    fs::current_path(previous);
}

TEST_F(ToolsTest, InterpretedCodeFindsItsComponents)
{
    auto* object = Engine::SceneObject::Create("hot");
    AddHot(*object, "BaseHot");
    AddHot(*object, "SubHot");
    // The object crosses into interpreted code as its id, and the method packs several results
    // into one string, so a single comparison covers them.
    auto text = FixtureDomain().InvokeStatic("HotUpdateScripts.HostCalls", "Assignable", std::vector<Interp::Value> { Interp::Value(object->GetId()) });
    ASSERT_TRUE(text) << text.GetError().FullText();
    EXPECT_EQ(text.Value(), Interp::Value("2 False True 1.50KB"));
}

TEST_F(ToolsTest, GetInstanceFromGOFindsTransformsAndInterpretedComponents)
{
    auto* plain = Engine::SceneObject::Create("plain");
    auto* rect = Engine::SceneObject::Create("rect", nullptr, Engine::TransformKind::Rect);
    auto* sub = AddHot(*plain, "SubHot");
    auto transformType = FixtureDomain().FindType("Engine.Transform");
    // A rect transform satisfies a request for Engine.Transform; the result is an engine object,
    // given by its id.
    EXPECT_EQ(Tools::GetInstanceFromGO(transformType, rect).AsEngineObject(), rect->rectTransform()->GetId());
    EXPECT_EQ(Tools::GetInstanceFromGO(transformType, plain).AsEngineObject(), plain->transform()->GetId());
    // A component reference finds the interpreted instance on that component's object.
    auto found = Tools::GetInstanceFromGO(HotType("HotUpdateScripts.BaseHot"), plain->transform());
    // AsInstance is tested before it is dereferenced below. The request names the base class, and
    // the SubHot on the object answers it.
    ASSERT_TRUE(found.AsInstance());
    EXPECT_EQ(*found.AsInstance(), sub->ILInstance());
    // A class the object does not carry gives None.
    EXPECT_TRUE(Tools::GetInstanceFromGO(HotType("HotUpdateScripts.Probe"), plain).IsNone());
}

TEST_F(ToolsTest, DestroyHotComponentDestroysTheCarriersOfTheInstance)
{
    auto* object = Engine::SceneObject::Create("hot");
    auto* probe = AddHot(*object, "Probe");
    AddHot(*object, "SubHot");
    Tools::DestroyHotComponent(object, probe->ILInstance());
    // The result is read after a frame has passed, not straight after the call.
    StepFrame();
    EXPECT_EQ(Tools::GetHotComponent(object, "HotUpdateScripts.Probe").size(), 0u);
    // Only the carrier of the given instance goes; the other interpreted component stays.
    EXPECT_EQ(Tools::GetHotComponent(object, "HotUpdateScripts.SubHot").size(), 1u);
}

TEST_F(ToolsTest, PrimitiveFromString)
{
    struct Row {
        std::string type;
        // Absent text differs from empty text: for a Boolean the empty string reads as false,
        // while no text at all is an error.
        std::optional<std::string_view> text;
        std::string expected; // Describe() of the value, or "error"
    };
    // Numbers must fit the type exactly: 1.5 is not cut to 1 for an Int32, and 99999999999 is
    // refused because the largest Int32 is 2147483647. Engine.Transform is no primitive, so its
    // row yields None without an error.
    std::vector<Row> rows {
        { "System.Boolean", "True", "Bool true" },
        { "System.Boolean", "true", "Bool true" },
        { "System.Boolean", "false", "Bool false" },
        { "System.Boolean", "", "Bool false" },
        { "System.Boolean", std::nullopt, "error" },
        { "System.Int32", "12", "Int32 12" },
        { "System.Int32", "1.5", "error" },
        { "System.Int32", "99999999999", "error" },
        { "System.Byte", "255", "Byte 255" },
        { "System.Int64", "-7", "Int64 -7" },
        { "System.Single", "1.5", "Single 1.5" },
        { "System.Double", "x", "error" },
        { "System.String", "abc", "String \"abc\"" },
        { "Engine.Transform", "1", "None" },
    };
    for (auto const& row : rows) {
        auto value = Tools::GetPrimitiveFromString(FixtureDomain().FindType(row.type), row.text);
        EXPECT_EQ(value ? value.Value().Describe() : "error", row.expected) << row.type << " " << row.text.value_or("<none>");
    }
}

TEST_F(ToolsTest, MakeHotArrayFromTexts)
{
    auto& domain = FixtureDomain();
    Interp::Value value;
    std::vector<std::string> texts { "1", "2" };
    // The result has two layers: the outer one tells whether the conversion failed, the inner bool
    // whether an array was made.
    ASSERT_TRUE(Tools::MakeHotArray(domain.FindType("System.Int32").MakeArrayType(), true, value, texts, std::nullopt).Value());
    auto elements = domain.ArrayElements(value);
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements.Value().size(), 2u);
    EXPECT_EQ(elements.Value()[0], Interp::Value(int32_t(1)));
    EXPECT_EQ(elements.Value()[1], Interp::Value(int32_t(2)));
    // Int32 itself is not an array type, so the answer is false, not an error.
    EXPECT_FALSE(Tools::MakeHotArray(domain.FindType("System.Int32"), true, value, texts, std::nullopt).Value());
    std::vector<std::string> bad { "1", "x" };
    auto failed = Tools::MakeHotArray(domain.FindType("System.Int32").MakeArrayType(), true, value, bad, std::nullopt);
    // One unreadable element fails the whole call, although "1" before it is fine.
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.GetError().typeName, "System.FormatException");
}

TEST_F(ToolsTest, PlainUtilities)
{
    struct Row {
        float size;
        std::string text;
    };
    // Units step by 1024: 1536 / 1024 = 1.5, 1048576 is 1024 * 1024, and 10 stays in bytes. Two
    // decimals are printed in the three cases.
    for (auto const& row : std::vector<Row> { { 1536, "1.50KB" }, { 1048576, "1.00MB" }, { 10, "10.00B" } })
        EXPECT_EQ(Tools::GetDisplaySize(row.size), row.text);
    std::string path = "a/";
    // The ending is added only where it is missing, so "a/" does not become "a//".
    Tools::EnsureEndWith(path, "/");
    EXPECT_EQ(path, "a/");
    path = "a";
    Tools::EnsureEndWith(path, "/");
    EXPECT_EQ(path, "a/");
    // Only a lower bound can be checked, as the value moves with the clock.
    EXPECT_GT(Tools::TimeStamp(), 1700000000);
}

}
