/*
 * Checks that UI events cross between native controls and managed listeners in both directions.
 * The fixture builds one of each control under a canvas; managed methods attach listeners that add
 * to a log, and Take returns that log and empties it. Input arrives either as a scripted event
 * played over a few frames or as a direct change to a control, and the test then compares the log
 * with the expected entries in order. Since Take drains the log, each check covers only what
 * happened after the previous one.
 */
#include "interp_test_support.h"

#include "platform/core/process_state.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/dropdown.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/event_trigger.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/scripted_input.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/interp/engine/ui_event_data.h"

using namespace Interp;
using namespace InterpTest;

namespace {

namespace UI = Engine::UI;

// Gives a string as it is, other values through Describe() and an error with its full text, so an
// unexpected failure is readable in the comparison.
std::string Text(Result<Value> result)
{
    if (!result)
        return "error: " + result.GetError().FullText();
    return result->AsString() ? *result->AsString() : result->Describe();
}

// A native control derived from a toolkit component, as a widget or binder is.
class TabButton final : public UI::Button {
public:
    // This name differs from the base control's, so a lookup that compared names alone would not
    // find the component as a button.
    std::string_view TypeName() const override { return "Game.UI.TabButton"; }
};

// On a 200x200 screen: a canvas with an event system, and one of each control. The button's centre is
// at (40, 160), the trigger's at (160, 40).
class InterpUIEvents : public testing::Test {
protected:
    // The controls stand in columns and rows 60 apart and measure 40 by 30, so none overlaps
    // another and a pointer event at one's centre hits that one.
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        UI::Toolkit::RegisterComponents();
        // The pointer positions in the tests rest on this size: the canvas centre is at (100,
        // 100), so an offset of (-60, 60) is the screen point (40, 160).
        UI::Screen::SetSize(200, 200);
        canvas = Engine::SceneObject::Create("Canvas", nullptr, Engine::TransformKind::Rect);
        canvas->AddComponent<UI::Canvas>();
        Engine::SceneObject::Create("EventSystem")->AddComponent<UI::EventSystem>();
        button = Part<UI::Button>("Button", { -60, 60 });
        toggle = Part<UI::Toggle>("Toggle", { 0, 60 });
        slider = Part<UI::Slider>("Slider", { 60, 60 });
        dropdown = Part<UI::Dropdown>("Dropdown", { -60, 0 });
        auto* caption = Engine::SceneObject::Create("Label", dropdown->transform(), Engine::TransformKind::Rect);
        dropdown->captionText = Engine::Ref<UI::Text>(caption->AddComponent<UI::Text>());
        // Two options make 1 the highest index that a native change can pick.
        dropdown->options = { { "一", {} }, { "二", {} } };
        field = Part<UI::InputField>("Field", { 0, 0 });
        auto* shown = Engine::SceneObject::Create("Text", field->transform(), Engine::TransformKind::Rect);
        field->textComponent = Engine::Ref<UI::Text>(shown->AddComponent<UI::Text>());
        scroll = Part<UI::ScrollRect>("Scroll", { 60, 0 });
        auto* content = Engine::SceneObject::Create("Content", scroll->transform(), Engine::TransformKind::Rect);
        // The content is larger than the 40 by 30 scroll rect, which leaves a range to scroll
        // through.
        content->rectTransform()->sizeDelta = { 200, 200 };
        scroll->content = Engine::Ref<Engine::RectTransform>(content->rectTransform());
        trigger = Part<UI::EventTrigger>("Trigger", { 60, -60 });
        domain = &FixtureDomain();
        // One frame passes before the test body, so the controls have been through a step when the
        // first input comes.
        Engine::Runtime::Step(1.f / 60.f);
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }

    template<typename T>
    T* Part(char const* name, Engine::Vector2 at)
    {
        // The part is a direct child of the canvas, which is why scripts can name it by a path
        // such as "Canvas/Button".
        auto* object = Engine::SceneObject::Create(name, canvas->transform(), Engine::TransformKind::Rect);
        object->rectTransform()->anchoredPosition = at;
        object->rectTransform()->sizeDelta = { 40, 30 };
        object->AddComponent<UI::Image>();
        return object->AddComponent<T>();
    }

    Result<Value> Call(std::string_view method, std::vector<Value> arguments = {})
    {
        return domain->InvokeStatic("Fixture.UiEvents", method, arguments);
    }
    // A second call with no event in between gives an empty string.
    std::string Take() { return Text(Call("Take")); }

    // Plays a scripted input and steps the frames it needs.
    void Play(std::string_view json, int frames = 3)
    {
        // An ASSERT in a helper leaves only the helper. After a script that fails to parse, the
        // test is marked failed but its body goes on.
        auto script = UI::ScriptedInput::Parse(json, "test input");
        ASSERT_TRUE(script) << script.GetError().message;
        script.Value()->Start();
        // The number of frames must reach past the last event in the script; the default of 3 is
        // enough for an event at frame 1.
        for (int i = 0; i < frames; ++i)
            Engine::Runtime::Step(1.f / 60.f);
    }
    void ClickButton() { Play(R"({"events": [{"frame": 1, "type": "click", "target": "Canvas/Button"}]})"); }

    Engine::SceneObject* canvas = nullptr;
    UI::Button* button = nullptr;
    UI::Toggle* toggle = nullptr;
    UI::Slider* slider = nullptr;
    UI::Dropdown* dropdown = nullptr;
    UI::InputField* field = nullptr;
    UI::ScrollRect* scroll = nullptr;
    UI::EventTrigger* trigger = nullptr;
    Domain* domain = nullptr;
};

}

TEST_F(InterpUIEvents, AScriptedClickRunsTheManagedListenersInOrderAfterTheNativeOnes)
{
    std::vector<std::string> native;
    // Added before Wire, so it comes ahead of the managed listeners on the same event.
    button->onClick.AddListener([&] { native.push_back("native"); });
    ASSERT_TRUE(Call("Wire", { Value(canvas->GetId()) }));
    Engine::LogCapture log;
    ClickButton();
    EXPECT_EQ(native.size(), 1u);
    // The throwing listener is logged and the next one still runs; the one added while raised waits.
    EXPECT_EQ(Take(), "click;second");
    auto exceptions = log.Lines(Engine::LogType::Exception);
    // The size is asserted before the first line is read, since indexing an empty vector is
    // undefined.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("listener failed"), std::string::npos) << exceptions[0];
    // The listener added during the first click now takes part, at the end of the order.
    ClickButton();
    EXPECT_EQ(Take(), "click;second;late");
    // 4 managed listeners and the native one.
    EXPECT_EQ(Text(Call("Counts", { Value(canvas->GetId()) })), "5 1");

    ASSERT_TRUE(Call("Unwire", { Value(canvas->GetId()) }));
    // Two of the five are gone. The log below shows which: no "late" entry and no exception any
    // more, so "click", "second" and the native one remain.
    EXPECT_EQ(Text(Call("Counts", { Value(canvas->GetId()) })), "3 0");
    log.Clear();
    ClickButton();
    EXPECT_EQ(Take(), "click;second");
    EXPECT_TRUE(log.Lines(Engine::LogType::Exception).empty());
    // Three clicks so far, each counted once, with Unwire between the second and the third.
    EXPECT_EQ(native.size(), 3u) << "the native listener stays";

    // A button that is not interactable takes no click.
    ASSERT_TRUE(Call("SetInteractable", { Value(canvas->GetId()), Value(false) }));
    EXPECT_FALSE(button->interactable);
    ClickButton();
    EXPECT_EQ(Take(), "");
}

TEST_F(InterpUIEvents, ValueEventsReachManagedListenersWhicheverSideChangesTheValue)
{
    ASSERT_TRUE(Call("Wire", { Value(canvas->GetId()) }));
    struct Case {
        char const* name;
        std::function<void()> change;
        char const* expected;
    };
    // The order of the rows matters. The second turns off the toggle that the first turned on, and
    // "field end" reports the text that the row before it entered.
    Case const cases[] = {
        { "toggle", [&] { toggle->SetIsOn(true); }, "toggle True" },
        { "toggle without notify", [&] { toggle->SetIsOnWithoutNotify(false); }, "" },
        { "slider", [&] { slider->SetValue(0.25f); }, "slider 0.25" },
        { "dropdown", [&] { dropdown->SetValue(1); }, "dropdown 1" },
        { "field", [&] { field->SetText("你好"); }, "field 你好" },
        { "field end", [&] { field->ActivateInputField(); field->DeactivateInputField(); }, "end 你好" },
        { "scroll", [&] { scroll->SetNormalizedPosition({ 0, 1 }); }, "scroll (0.0, 1.0)" },
    };
    for (auto const& row : cases) {
        // The change is made through the native control, and the managed listener has run by the
        // time it returns, as no frame is stepped before the log is read.
        row.change();
        EXPECT_EQ(Take(), row.expected) << row.name;
    }

    std::vector<std::string> native;
    // The native listeners are added after the table, so their list holds only what SetValues
    // causes.
    toggle->onValueChanged.AddListener([&](bool on) { native.push_back(on ? "on" : "off"); });
    slider->onValueChanged.AddListener([&](float v) { native.push_back(std::to_string(int(v))); });
    button->onClick.AddListener([&] { native.push_back("click"); });
    // Index 2 lies beyond the two options made in SetUp, so SetValues brings its own.
    ASSERT_TRUE(Call("SetValues", { Value(canvas->GetId()) }));
    // Clamped to the options, the range and the character limit; the native listeners hear managed
    // changes and a managed Invoke.
    EXPECT_EQ(Take(), "toggle True;slider 10.00;dropdown 2;field abcd;scroll (0.5, 0.3);click;second;read False 3 0.3 2 困难 困难 abcd");
    EXPECT_EQ(native, (std::vector<std::string> { "on", "10", "click" }));
    // The last value heard was 10 but the slider ends at 3, so a later change reached neither the
    // managed nor the native listeners. The toggle likewise ends at False after a last event of
    // True.
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(field->text(), "abcd");
    EXPECT_EQ(dropdown->captionText->text, "困难");
}

TEST_F(InterpUIEvents, TriggerEntriesAddedFromManagedCodeGetThePointersDataInEntryOrder)
{
    ASSERT_TRUE(Call("WireTrigger", { Value(canvas->GetId()) }));
    EXPECT_EQ(Take(), "PointerClick,PointerDown,PointerClick");
    ASSERT_EQ(trigger->triggers.size(), 3u);
    bool usedSeen = false;
    // This entry is the last one added for the click, so it runs after the managed ones and can
    // see the flag they set on the shared data.
    trigger->AddEntry(UI::EventTriggerType::PointerClick).AddListener([&](UI::BaseEventData& data) { usedSeen = data.used; });
    // The press comes before the click, so the "down" entry is logged first although it was added
    // second; the order of entries counts within one event type.
    Play(R"({"events": [{"frame": 1, "type": "click", "target": "Canvas/Trigger"}]})");
    EXPECT_EQ(Take(), "down (160.0, 40.0) Trigger True;click#1 (160.0, 40.0) Trigger Left 1 -1;click#1 again;click#2 used False");
    EXPECT_TRUE(usedSeen) << "a managed Use() reaches the native data";
}

TEST_F(InterpUIEvents, ListenersGoWithTheirTargetAndWithTheirComponent)
{
    // A listener whose target component was destroyed is dropped, not called.
    auto* holder = Engine::SceneObject::Create("holder");
    auto* native = holder->AddComponent<Engine::ScriptComponent>();
    Instance probe = MustOk(domain->CreateUninitialized(MustFind(*domain, "Fixture.ClickProbe")));
    // Ties the managed probe to the native component's id, so that destroying the holder makes the
    // managed target count as destroyed too.
    ASSERT_TRUE(domain->BindEngineObject(native->GetId(), probe));
    ASSERT_TRUE(Call("WireProbe", { Value(canvas->GetId()), Value(probe) }));
    ClickButton();
    EXPECT_EQ(Take(), "probe");
    // The button itself stays alive, so the next click still raises its event; only the listener's
    // target is gone.
    Engine::Object::DestroyImmediate(holder);
    ClickButton();
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(Text(Call("Counts", { Value(canvas->GetId()) })), "0 0");

    // Once the controls' objects are gone nothing holds their managed events and listeners.
    EXPECT_EQ(AttachedUIEventCount(), 2u) << "the button's click and the toggle's value";
    Engine::Object::DestroyImmediate(button->gameObject());
    EXPECT_EQ(AttachedUIEventCount(), 1u);
    // The toggle is a child of the canvas and goes with it, which takes the count from 1 to 0.
    Engine::Object::DestroyImmediate(canvas);
    EXPECT_EQ(AttachedUIEventCount(), 0u);
}

TEST_F(InterpUIEvents, ANativeControlDerivedFromAToolkitComponentIsFoundAsThatComponent)
{
    auto* object = Engine::SceneObject::Create("Tab", canvas->transform(), Engine::TransformKind::Rect);
    object->AddComponent<UI::Image>();
    object->AddComponent<TabButton>();
    EXPECT_EQ(Text(Call("FindButton", { Value(object->GetId()) })), "Engine.UI.Button True");
    // The canvas has a child with a button but none of its own, so the lookup does not go down
    // into children.
    EXPECT_EQ(Text(Call("FindButton", { Value(canvas->GetId()) })), "none True");
}

TEST_F(InterpUIEvents, TheEventSystemSelectsAndRaycastsFromManagedCode)
{
    // Puts the pointer on the button's centre, so the raycast names Button while the selection,
    // made from the id passed in, is Toggle.
    Play(R"({"events": [{"frame": 1, "type": "move", "position": [40, 160]}]})", 2);
    EXPECT_EQ(Text(Call("EventSystemState", { Value(toggle->gameObject()->GetId()) })), "Toggle True False Button 10");
    EXPECT_EQ(UI::EventSystem::current()->currentSelectedGameObject(), toggle->gameObject());
}
