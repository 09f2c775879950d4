/*
 * Loads small scenes whose controls carry event descriptors, plays scripted input and reads which
 * interpreted methods were called. Scene builds the scene text, Open loads it, BindAndSettle
 * activates the target's records and lets waiting binders wire, and Play or ClickStart sends the
 * input. The interpreted target writes its calls to a trace, which TakeTrace reads and empties.
 * Order matters: a descriptor with a binding gets its listener only after that binding has gone,
 * which takes further frames. Arguments are checked while wiring, so log expectations belong to
 * that phase, not to the clicks. The last tests cover writing, copying and rejecting scene data.
 */
#include "hotobjects/ui/button.h"
#include "hotobjects/ui/dropdown.h"
#include "hotobjects/ui/event_trigger.h"
#include "hotobjects/ui/input_field.h"
#include "hotobjects/ui/slider.h"
#include "hotobjects/ui/toggle.h"
#include "tests/support/manual_clock.h"

#include "tests/hotobjects/hot_fixture.h"

#include "host/log/log.h"
#include "hotobjects/class_bind.h"
#include "hotobjects/class_bind_mgr.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_file.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/scripted_input.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

using namespace HotTest;
namespace UI = Velmor::Pro::Runtime::UI;
using Velmor::Core::Log;

namespace {

using nlohmann::json;
using Step = Engine::UI::ScriptedInput::Step;

// A canvas with the control "Canvas/Start" (100x40 at the centre of a 200x200 screen) carrying the
// component `type` with `fields`, an event system, and "Target" with a ClassBind of `records`.
std::string Scene(std::string_view type, json fields, json records, json extraComponents = json::array())
{
    // The control's image comes first, then the component under test, then the extras.
    json components = json::array({ { { "id", 21 }, { "type", "Engine.UI.Image" } }, { { "id", 22 }, { "type", type }, { "fields", fields } } });
    for (auto& extra : extraComponents)
        components.push_back(extra);
    // The ids are fixed because other helpers and tests refer to them: 10 is the target object, 11
    // its binding and 20 the control. The control is a child of the canvas, id 1; the target
    // stands outside it.
    json objects = json::array({
        { { "id", 1 }, { "name", "Canvas" }, { "transform", { { "id", 5 }, { "kind", "rect" } } }, { "components", json::array({ { { "id", 2 }, { "type", "Engine.UI.Canvas" } } }) } },
        { { "id", 3 }, { "name", "EventSystem" }, { "components", json::array({ { { "id", 4 }, { "type", "Engine.UI.EventSystem" } } }) } },
        { { "id", 10 }, { "name", "Target" }, { "components", json::array({ { { "id", 11 }, { "type", "Velmor.Core.ClassBind" }, { "fields", { { "scriptsToBind", records } } } } }) } },
        { { "id", 20 }, { "name", "Start" }, { "parent", 1 }, { "transform", { { "id", 23 }, { "kind", "rect" }, { "sizeDelta", { 100, 40 } } } }, { "components", components } },
    });
    return json { { "objects", objects } }.dump();
}

// A record that creates one UiTarget and sets its tag. The tag leads the object's trace entries,
// as in "a.Clicked", so tests with two records can tell which object was called.
json Record(std::string tag)
{
    return { { "className", "UiTarget" }, { "fields", json::array({ { { "fieldName", "tag" }, { "fieldType", 1 }, { "value", tag } } }) } };
}

// Points at ids 10 and 11 of Scene. With the default null the key complexParameters is left out;
// an empty array is written as such, so both forms can be tested.
json Descriptor(std::string method, json complexParameters = nullptr)
{
    json d = { { "classBind", { { "$ref", 11 } } }, { "className", "HotUpdateScripts.UiTarget" }, { "methodName", method }, { "sceneObject", { { "$ref", 10 } } } };
    if (!complexParameters.is_null())
        d["complexParameters"] = complexParameters;
    return d;
}

// One configured argument with its type and its text, for entries whose value is not kept in a
// field of its own.
json Arg(std::string type, std::string value)
{
    return { { "Type", type }, { "value", value } };
}

// Joins a list into one string, so a failed comparison shows the full contents; an empty list
// gives an empty string.
std::string Joined(std::vector<std::string> const& lines)
{
    std::string text;
    for (auto const& line : lines)
        text += (text.empty() ? "" : "|") + line;
    return text;
}

// Drives scenes frame by frame on a hand-moved clock, so the number of frames a binder waits is
// fixed and not a matter of real time.
class UIBinderTest : public HotObjectsTest {
protected:
    void SetUp() override
    {
        HotObjectsTest::SetUp();
        // After the reset of the set-up, which forgets any clock set before.
        clock.emplace();
        Engine::UI::Screen::SetSize(200, 200);
    }
    void TearDown() override
    {
        // A binder still waiting for its binding sits on a timer, which the reset would drop with
        // the waiting task: the objects go first, and the waits end on seeing their binder gone.
        Engine::Runtime::Reset();
        Frame();
        HotObjectsTest::TearDown();
        // Last, because Frame above still advances this clock.
        clock.reset();
    }

    // A failed load ends only this helper, not the calling test, as is usual for ASSERT in a
    // function of its own.
    void Open(std::string const& text)
    {
        auto scene = Engine::SceneManager::LoadSceneFromText(text, "ui.scene");
        ASSERT_TRUE(scene) << scene.GetError().message;
    }
    // One frame of 1/60 s; the main thread's clock moves with it, so the binders' 1 ms waits end.
    void Frame()
    {
        // 17 ms is just over 1/60 s and well over the 1 ms waits. The clock moves before the step,
        // so a wait that is due ends within this very frame.
        clock->Advance(std::chrono::milliseconds(17));
        Engine::Runtime::Step(1.f / 60.f);
    }
    // The binding's records activate now; the binding goes at the end of the frame, and the
    // waiting binders wire in the frame after.
    void BindAndSettle()
    {
        Velmor::Core::ClassBindMgr::Instantiate();
        Frame();
        Frame();
        // Throws away what activation and settling wrote, so a test reads only the calls its own
        // input causes.
        TakeTrace();
    }
    // The input lives for this call only, so `frames` has to reach the highest `.frame` among the
    // steps; a step with .frame = 3 needs three frames.
    void Play(std::vector<Step> steps, int frames = 1)
    {
        Engine::UI::ScriptedInput input(std::move(steps));
        input.Start();
        for (int i = 0; i < frames; i++)
            Frame();
    }
    void ClickStart() { Play({ { .kind = Step::Kind::Click, .frame = 1, .target = "Canvas/Start" } }); }

    // Optional, so that it can be created after the shared set-up and released after the shared
    // tear-down.
    std::optional<TestSupport::ManualClock> clock;
};

// Clicks in three phases: before activation, in the frame in which the binding still exists, and
// in the frame after it has gone. Only the third may reach interpreted code.
TEST_F(UIBinderTest, AClickBeforeTheBindingIsActivatedCallsNothingInterpreted)
{
    Open(Scene("Velmor.Pro.Runtime.UI.Button", { { "hotEvents", json::array({ Descriptor("Clicked") }) } }, json::array({ Record("a") })));
    auto* button = Engine::Object::FindObjectOfType<UI::Button>();
    ASSERT_TRUE(button);
    ClickStart();
    EXPECT_EQ(TakeTrace(), "");
    // The listener count separates "not wired yet" from "wired, but the call did nothing", which
    // an empty trace alone cannot.
    EXPECT_EQ(button->onClick.GetListenerCount(), 0u);

    Velmor::Core::ClassBindMgr::Instantiate();
    EXPECT_EQ(TakeTrace(), "");
    // The records are active, but the binding stays until the end of this frame.
    ClickStart();
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(button->onClick.GetListenerCount(), 0u);
    // Its wait ends at the start of the next frame, before that frame's input.
    ClickStart();
    EXPECT_EQ(TakeTrace(), "a.Clicked");
    EXPECT_EQ(button->onClick.GetListenerCount(), 1u);
}

TEST_F(UIBinderTest, ADescriptorWithoutBindingWiresAtOnce)
{
    json d = Descriptor("Clicked");
    // With no binding there is nothing to wait for, so the descriptor is handled during the load,
    // before the target's records are activated.
    d["classBind"] = nullptr;
    Open(Scene("Velmor.Pro.Runtime.UI.Button", { { "hotEvents", json::array({ d }) } }, json::array({ Record("a") })));
    auto* button = Engine::Object::FindObjectOfType<UI::Button>();
    EXPECT_EQ(button->onClick.GetListenerCount(), 0u) << "no object of the class on the target yet: skipped for good";
}

TEST_F(UIBinderTest, APendingBindingHoldsUpTheDescriptorsAfterIt)
{
    json free = Descriptor("Entered");
    // Taken alone this descriptor would be skipped at load, as in the test before. Behind a
    // pending one it is reached only after activation, when the object exists.
    free["classBind"] = nullptr;
    Open(Scene("Velmor.Pro.Runtime.UI.Button", { { "hotEvents", json::array({ Descriptor("Clicked"), free }) } }, json::array({ Record("a") })));
    BindAndSettle();
    ClickStart();
    EXPECT_EQ(TakeTrace(), "a.Clicked;a.Entered") << "the second waited for the first one's binding, and then found the object";
}

TEST_F(UIBinderTest, TwoObjectsOfTheClassOnTheTargetTheFirstIsCalled)
{
    // Id 31 is the transform of the "Fill" object added to the scene below.
    json fields = { { "hotEvents", json::array({ Descriptor("Volume") }) }, { "fillRect", { { "$ref", 31 } } } };
    std::string text = Scene("Velmor.Pro.Runtime.UI.Slider", fields, json::array({ Record("first"), Record("second") }));
    auto scene = json::parse(text);
    // The fill is a child of the control, id 20, with anchors from 0 to 1, so it spans the control
    // and positions on it map straight to slider values.
    scene["objects"].push_back({ { "id", 30 }, { "name", "Fill" }, { "parent", 20 }, { "transform", { { "id", 31 }, { "kind", "rect" }, { "anchorMin", { 0, 0 } }, { "anchorMax", { 1, 1 } } } } });
    Open(scene.dump());
    BindAndSettle();
    // A press at the middle of the fill's parent sets 0.5, then a press near the right end.
    Play({ { .kind = Step::Kind::Click, .frame = 1, .target = "Canvas/Start" }, { .kind = Step::Kind::Click, .frame = 2, .position = { 140, 100 } } }, 2);
    // The control is 100 wide and centred on a 200 wide screen, so it runs from x = 50 to 150. The
    // centre gives 0.5, and x = 140 gives (140 - 50) / 100 = 0.9. Both objects have a Volume
    // method, but only the first record's object is called.
    EXPECT_EQ(TakeTrace(), "first.Volume 0.5;first.Volume 0.9");
}

TEST_F(UIBinderTest, ToggleDropdownAndInputFieldPassTheirValues)
{
    Open(Scene("Velmor.Pro.Runtime.UI.Toggle", { { "hotEvents", json::array({ Descriptor("Sound") }) } }, json::array({ Record("a") })));
    BindAndSettle();
    ClickStart();
    ClickStart();
    // The toggle starts off, so the first click passes True and the second False.
    EXPECT_EQ(TakeTrace(), "a.Sound True;a.Sound False");

    Open(Scene("Velmor.Pro.Runtime.UI.Dropdown", { { "hotEvents", json::array({ Descriptor("Pick") }) }, { "options", { "一", "二", "三" } } }, json::array({ Record("b") })));
    BindAndSettle();
    // Set from code, without input and without a frame: the listener is called within SetValue.
    // The value is the zero-based index, so 2 is the third option.
    Engine::Object::FindObjectOfType<UI::Dropdown>()->SetValue(2);
    EXPECT_EQ(TakeTrace(), "b.Pick 2");

    Open(Scene("Velmor.Pro.Runtime.UI.InputField", { { "hotOnValueChanged", json::array({ Descriptor("Typed") }) }, { "hotOnEndEdit", json::array({ Descriptor("Ended") }) } },
        json::array({ Record("c") })));
    BindAndSettle();
    Play({ { .kind = Step::Kind::Click, .frame = 1, .target = "Canvas/Start" }, { .kind = Step::Kind::Text, .frame = 2, .text = "hi" },
             { .kind = Step::Kind::Key, .frame = 3, .key = Engine::UI::KeyCode::Return } },
        3);
    // The click in frame 1 gives the field the focus that the text in frame 2 and the Return key
    // in frame 3 need. Typing raises the change event, Return the end of editing.
    EXPECT_EQ(TakeTrace(), "c.Typed hi;c.Ended hi");
}

// `called` is the trace of a single click. The three lists hold the full expected log of the
// wiring, so an unexpected message fails the case too.
struct ArgumentsCase {
    char const* name;
    std::string method;
    json configured;
    std::string called;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::vector<std::string> exceptions; // exception types
};

// Runs the cases on a Button with a single descriptor.
class Arguments : public UIBinderTest, public testing::WithParamInterface<ArgumentsCase> { };

TEST_P(Arguments, ConfiguredArgumentsAreCheckedOnceAndPassedAtEveryClick)
{
    Open(Scene("Velmor.Pro.Runtime.UI.Button", { { "hotEvents", json::array({ Descriptor(GetParam().method, GetParam().configured) }) } }, json::array({ Record("a") })));
    // Starts after loading and before settling, so it catches what the wiring logs.
    Engine::LogCapture log;
    BindAndSettle();
    EXPECT_EQ(Joined(log.Lines(Engine::LogType::Warning)), Joined(GetParam().warnings));
    EXPECT_EQ(Joined(log.Lines(Engine::LogType::Error)), Joined(GetParam().errors));
    std::vector<std::string> exceptions;
    // Exceptions are gathered separately from the error lines, because some errors carry one and
    // others do not.
    for (auto const& entry : log.Entries())
        if (entry.exception)
            exceptions.push_back(entry.exception->typeName);
    EXPECT_EQ(Joined(exceptions), Joined(GetParam().exceptions));
    // Emptied here so that the final check sees only what the clicks add.
    log.Clear();
    ClickStart();
    ClickStart();
    // Two clicks have to give the same call twice, which shows the prepared arguments are not used
    // up or changed by the first.
    EXPECT_EQ(TakeTrace(), GetParam().called + ";" + GetParam().called);
    EXPECT_EQ(Joined(log.Lines()), "") << "nothing more is said at the clicks";
}

// Adds the prefix that warnings carry in the log, so the table can give the bare text.
std::string Warning(std::string text) { return std::string(Log::kWarningPrefix) + text; }

// An argument that cannot be prepared never stops the call: it is passed as null, which an int
// parameter receives as 0. Too few or too many entries give a warning, and a missing one also an
// error with ArgumentOutOfRangeException. Unreadable text and empty entries log an error with
// their own exception. An object of the wrong kind or a missing one gives an error without any
// exception. In "everyKind" six entries leave out their type, and their values still arrive in the
// parameter's own type, such as 7 as Loud.
INSTANTIATE_TEST_SUITE_P(Button, Arguments,
    testing::Values(
        ArgumentsCase { "asConfigured", "Three", { Arg("System.Int32", "1"), Arg("System.String", "x"), Arg("System.String", "y") }, "a.Three 1,x,y", {}, {}, {} },
        ArgumentsCase { "noneConfiguredPassesNothing", "Clicked", json::array(), "a.Clicked", {}, {}, {} },
        ArgumentsCase { "fewerConfigured", "Three", { Arg("System.Int32", "1"), Arg("System.String", "x") }, "a.Three 1,x,null",
            { Warning("Three的参数共3个，面板下仅配置了2个，可能会出错") }, { "对Start的Button添加Three方法出错：该方法配置的c参数有问题，自动将该参数赋值为null" },
            { "System.ArgumentOutOfRangeException" } },
        ArgumentsCase { "moreConfigured", "Two", { Arg("System.Int32", "1"), Arg("System.String", "x"), Arg("System.String", "y") }, "a.Two 1,x",
            { Warning("Two的参数共2个，面板下配置了3个，将忽略多出来的参数") }, {}, {} },
        ArgumentsCase { "textThatIsNoInt", "Three", { Arg("System.Int32", "abc"), Arg("System.String", "x"), Arg("System.String", "y") }, "a.Three 0,x,y", {},
            { "对Start的Button添加Three方法出错：该方法配置的a参数有问题，自动将该参数赋值为null" }, { "System.FormatException" } },
        ArgumentsCase { "emptyEntry", "Two", { Arg("System.Int32", "4"), nullptr }, "a.Two 4,null", {},
            { "对Start的Button添加Two方法出错：该方法配置的b参数有问题，自动将该参数赋值为null" }, { "System.NullReferenceException" } },
        ArgumentsCase { "everyKind", "Kinds",
            { { { "b", true } }, { { "v2", { 1.5, 2 } } }, { { "enumActualVal", 7 } }, Arg("System.Decimal", "2.50"), { { "obj", { { "$ref", 20 } } } },
                { { "obj", { { "$ref", 10 } } } }, { { "obj", { { "$ref", 10 } } } } },
            "a.Kinds True,1.5:2,Loud,2.50,Start,null,Target", {},
            { "对Start的Button添加Kinds方法出错：该方法配置的other参数有问题，应该是HotUpdateScripts.UiTarget，配置的值是null，自动将参数赋值为null" }, {} },
        ArgumentsCase { "objectsMissing", "Kinds", { { { "b", true } }, json::object(), json::object(), Arg("", "1"), json::object(), { { "obj", { { "$ref", 20 } } } }, json::object() },
            "a.Kinds True,0:0,0,1,null,null,null", {},
            { "对Start的Button添加Kinds方法出错：该方法配置的t参数有问题，应该是Engine.Transform，配置的值是null，自动将参数赋值为null",
                "对Start的Button添加Kinds方法出错：该方法配置的other参数有问题，应该是HotUpdateScripts.UiTarget，配置的值是null，自动将参数赋值为null",
                "对Start的Button添加Kinds方法出错：该方法配置的go参数有问题，应该是Engine.SceneObject，配置的值是null，自动将参数赋值为null" },
            {} }),
    [](testing::TestParamInfo<ArgumentsCase> const& param) { return std::string(param.param.name); });

// Each descriptor gets an entry of its own, even though the scene already has one for clicks. The
// click list is given before the enter list, yet the enter entry is added first, since the order
// follows the event kinds and not the fields.
TEST_F(UIBinderTest, EventTriggerEntriesFollowTheEventKindOrder)
{
    json fields = {
        { "triggers", json::array({ { { "eventID", 4 }, { "callback", json::array() } } }) },
        { "PointerClickEvents", json::array({ Descriptor("Clicked", json::array()) }) },
        { "PointerEnterEvents", json::array({ Descriptor("Entered") }) },
    };
    auto text = Scene("Velmor.Pro.Runtime.UI.EventTrigger", fields, json::array({ Record("a") }));
    Open(text);
    BindAndSettle();
    auto* trigger = Engine::Object::FindObjectOfType<UI::EventTrigger>();
    ASSERT_EQ(trigger->triggers.size(), 3u);
    EXPECT_EQ(trigger->triggers[0].eventID, Engine::UI::EventTriggerType::PointerClick) << "the scene's own entry stays first";
    EXPECT_EQ(trigger->triggers[1].eventID, Engine::UI::EventTriggerType::PointerEnter);
    EXPECT_EQ(trigger->triggers[2].eventID, Engine::UI::EventTriggerType::PointerClick);
    ClickStart();
    // One scripted click also moves the pointer onto the control, so the enter event comes before
    // the click. The scene's own click entry has an empty callback and adds nothing.
    EXPECT_EQ(TakeTrace(), "a.Entered;a.Clicked");
}

TEST_F(UIBinderTest, EventTriggerMessagesNameTheEventKind)
{
    // One argument for a method with two, and that one unreadable: this gives the count warning
    // and one error for each parameter. The messages say "Drop" where those of a Button say
    // "Button".
    json fields = { { "DropEvents", json::array({ Descriptor("Two", { Arg("System.Int32", "abc") }) }) } };
    Open(Scene("Velmor.Pro.Runtime.UI.EventTrigger", fields, json::array({ Record("a") })));
    Engine::LogCapture log;
    BindAndSettle();
    EXPECT_EQ(Joined(log.Lines(Engine::LogType::Warning)), Warning("Two的参数共2个，面板下仅配置了1个，可能会出错"));
    EXPECT_EQ(Joined(log.Lines(Engine::LogType::Error)),
        "对Start的Drop添加Two方法出错：该方法配置的a参数有问题，自动将该参数赋值为null|对Start的Drop添加Two方法出错：该方法配置的b参数有问题，自动将该参数赋值为null");
    // The entry is added even though neither argument could be prepared.
    EXPECT_EQ(Engine::Object::FindObjectOfType<UI::EventTrigger>()->triggers.size(), 1u);
}

TEST_F(UIBinderTest, UnusableDescriptorsAreSkippedAndBadNamesSaidOnce)
{
    // Three descriptors are passed over silently: no object, no method name, and a real class of
    // which the target has no object. The next three name something that does not exist and are
    // logged once each.
    json noObject = Descriptor("Clicked");
    noObject["sceneObject"] = nullptr;
    json noMethod = Descriptor("");
    json otherClass = Descriptor("Level");
    otherClass["className"] = "HotUpdateScripts.Choices";
    json missingClass = Descriptor("Clicked");
    missingClass["className"] = "HotUpdateScripts.Nope";
    json missingMethod = Descriptor("Clack");
    // Volume exists but takes a value. A click passes none and no arguments are configured, so a
    // method with 0 parameters is sought and not found.
    json wrongCount = Descriptor("Volume");
    Open(Scene("Velmor.Pro.Runtime.UI.Button", { { "hotEvents", json::array({ noObject, noMethod, otherClass, missingClass, missingMethod, wrongCount, Descriptor("Clicked") }) } },
        json::array({ Record("a") })));
    Engine::LogCapture log;
    BindAndSettle();
    // The index in each message is the place in the full list, so the silently skipped entries
    // count too.
    EXPECT_EQ(Joined(log.Lines(Engine::LogType::Error)),
        "Velmor.Pro.Runtime.UI.Button of Start: hotEvents[3]: className \"HotUpdateScripts.Nope\" is not a class of the hot assembly; the event is not wired"
        "|Velmor.Pro.Runtime.UI.Button of Start: hotEvents[4]: methodName \"Clack\" is not a method of HotUpdateScripts.UiTarget with 0 parameters; the event is not wired"
        "|Velmor.Pro.Runtime.UI.Button of Start: hotEvents[5]: methodName \"Volume\" is not a method of HotUpdateScripts.UiTarget with 0 parameters; the event is not wired");
    // Only the last descriptor is usable, and the bad ones before it do not keep it from being
    // wired.
    EXPECT_EQ(Engine::Object::FindObjectOfType<UI::Button>()->onClick.GetListenerCount(), 1u);
    ClickStart();
    EXPECT_EQ(TakeTrace(), "a.Clicked");
}

TEST_F(UIBinderTest, AMethodThatThrowsIsLoggedWithItsStackAndTheOthersStillRun)
{
    Open(Scene("Velmor.Pro.Runtime.UI.Button", { { "hotEvents", json::array({ Descriptor("Fails"), Descriptor("Clicked") }) } }, json::array({ Record("a") })));
    BindAndSettle();
    Engine::LogCapture log;
    ClickStart();
    EXPECT_EQ(TakeTrace(), "a.Clicked");
    // Exactly one entry: the failing call is logged once, and the call after it adds nothing.
    ASSERT_EQ(log.Entries().size(), 1u);
    ASSERT_TRUE(log.Entries()[0].exception);
    EXPECT_EQ(log.Entries()[0].exception->typeName, "System.InvalidOperationException");
    // The interpreted stack is kept in the exception's data under "StackTrace" and has to name the
    // method that threw.
    auto const& data = log.Entries()[0].exception->data;
    ASSERT_TRUE(data.contains("StackTrace"));
    EXPECT_NE(data.at("StackTrace").find("UiTarget.Fails"), std::string::npos) << data.at("StackTrace");
}

TEST_F(UIBinderTest, NoListenerOutlivesItsObjects)
{
    // The binder goes while it waits for its binding: nothing is wired later, nothing crashes.
    Open(Scene("Velmor.Pro.Runtime.UI.Button", { { "hotEvents", json::array({ Descriptor("Clicked") }) } }, json::array({ Record("a") })));
    // Removed at once, before the records are activated, so its wait is still open when the
    // binding goes.
    Engine::Object::DestroyImmediate(Engine::Object::FindObjectOfType<UI::Button>());
    BindAndSettle();
    ClickStart();
    EXPECT_EQ(TakeTrace(), "");

    // The target's object goes: its listener calls nothing.
    Open(Scene("Velmor.Pro.Runtime.UI.Button", { { "hotEvents", json::array({ Descriptor("Clicked") }) } }, json::array({ Record("b") })));
    BindAndSettle();
    Engine::Object::Destroy(Engine::SceneObject::Find("Target"));
    // The target is gone only once this frame has passed; what that writes to the trace is thrown
    // away before the click.
    Frame();
    TakeTrace();
    ClickStart();
    EXPECT_EQ(TakeTrace(), "");
}

TEST_F(UIBinderTest, SceneFilesKeepTheDescriptorsAndTheControlsFields)
{
    // Fills fields of several kinds at once, although an Int32 needs only the text. Storage must
    // keep them regardless of the type.
    json parameter = { { "Type", "System.Int32" }, { "name", "a" }, { "value", "3" }, { "b", true }, { "obj", { { "$ref", 10 } } }, { "lm", 4 }, { "enumVal", "Loud" },
        { "enumActualVal", 7 } };
    json d = Descriptor("Two", json::array({ parameter, nullptr }));
    // The older text list is stored next to the newer entries, and loading must not convert or
    // drop it.
    d["parameters"] = { "3" };
    json fields = { { "hotEvents", json::array({ d }) }, { "interactable", false } };
    Open(Scene("Velmor.Pro.Runtime.UI.Button", fields, json::array({ Record("a") })));
    auto* button = Engine::Object::FindObjectOfType<UI::Button>();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->interactable);
    ASSERT_EQ(button->hotEvents.size(), 1u);
    auto const& read = button->hotEvents[0];
    EXPECT_EQ(read.classBind.Get(), Engine::Object::FindObjectOfType<Velmor::Core::ClassBind>());
    EXPECT_EQ(read.sceneObject.Get(), Engine::SceneObject::Find("Target"));
    ASSERT_EQ(read.complexParameters.size(), 2u);
    EXPECT_EQ(read.complexParameters[0]->TypeName, "System.Int32");
    // A null entry stays an empty place, so the entries after it would keep their positions.
    EXPECT_FALSE(read.complexParameters[1]);

    // Writes the loaded scene back and searches the result by component type, so the check does
    // not depend on where the object ends up in the file.
    auto written = json::parse(Engine::SceneFile::Write(Engine::SceneManager::GetActiveScene()));
    json stored;
    for (auto const& object : written["objects"])
        for (auto const& component : object["components"])
            if (component["type"] == "Velmor.Pro.Runtime.UI.Button")
                stored = component["fields"];
    ASSERT_TRUE(stored.is_object()) << written.dump();
    // A field of the control itself, which has to survive next to the descriptors.
    EXPECT_EQ(stored["interactable"], false);
    auto const& again = stored["hotEvents"][0];
    EXPECT_EQ(again["parameters"], json({ "3" }));
    EXPECT_EQ(again["complexParameters"][1], nullptr);
    for (auto const& [key, value] : parameter.items()) {
        // `obj` is a reference by id, not a plain value, and is left out of the comparison.
        if (key != "obj") {
            EXPECT_EQ(again["complexParameters"][0][key], value) << key;
        }
    }

    Engine::Object::Instantiate(button->gameObject());
    EXPECT_EQ(Engine::Object::FindObjectsOfType<UI::Button>().size(), 2u) << "a copy is a binder too";
    // Both binders wire, so no wait is left on a timer when the test ends.
    BindAndSettle();
}

// Loads directly instead of through Open, because here the load has to fail. A message must tell
// what is wrong and also name the object, "Start".
TEST_F(UIBinderTest, BadSceneDataFailsTheLoadNamingTheField)
{
    struct Row {
        char const* name;
        json fields;
        std::string says;
    };
    json misspelt = Descriptor("Clicked");
    // Differs from the real key only in a lower-case n. An unknown key is an error and is not
    // ignored, so a typing slip cannot silently lose a setting.
    misspelt["methodname"] = "Clicked";
    json missing = Descriptor("Clicked");
    // Scene has no object or component with the id 99.
    missing["classBind"] = { { "$ref", 99 } };
    json wrongKind = Descriptor("Clicked");
    // Id 10 exists but is the target object itself; the binding on it is 11.
    wrongKind["classBind"] = { { "$ref", 10 } };
    // A number where text is expected, two lists deep, to check that the message gives the full
    // path with both indexes.
    json badType = Descriptor("Clicked", json::array({ { { "Type", 3 } } }));
    for (Row const& row : {
             Row { "misspelt", { { "hotEvents", json::array({ misspelt }) } }, "hotEvents[0].methodname" },
             Row { "missingReference", { { "hotEvents", json::array({ missing }) } }, "references missing id 99" },
             Row { "notABinding", { { "hotEvents", json::array({ wrongKind }) } }, "reference is not of the expected type" },
             Row { "typeNotText", { { "hotEvents", json::array({ badType }) } }, "hotEvents[0].complexParameters[0].Type" },
         }) {
        auto scene = Engine::SceneManager::LoadSceneFromText(Scene("Velmor.Pro.Runtime.UI.Button", row.fields, json::array()), "bad.scene");
        ASSERT_FALSE(scene) << row.name;
        EXPECT_NE(scene.GetError().message.find(row.says), std::string::npos) << row.name << ": " << scene.GetError().message;
        EXPECT_NE(scene.GetError().message.find("Start"), std::string::npos) << row.name << ": " << scene.GetError().message;
    }
}

}
