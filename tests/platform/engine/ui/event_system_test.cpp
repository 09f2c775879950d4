/*
 * Feeds pointer, key, text and scroll input to the UI and checks which objects react, and in what
 * order. The tests place boxes on the fixture's canvas, attach listeners that append to a local
 * record, send input followed by Frame, and compare the record with the expected sequence. The
 * first tests cover the routing of clicks, event triggers and drags; the later ones cover input
 * fields, toggle groups, sliders and scroll views. Positions are given relative to the canvas
 * centre and turned into screen points by At.
 */
#include "tests/platform/engine/ui/ui_fixture.h"

#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/event_trigger.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::UI;
using UITest::Fixture;
using Type = InputEvent::Type;

// Screen point of a canvas position (the canvas centre is 100, 100).
Vector2 At(float x, float y) { return { 100 + x, 100 + y }; }

// One variation of two overlapping buttons: change is applied to the finished scene, then a click
// is sent to the screen point in click.
struct OverlapCase {
    char const* name;
    std::function<void(SceneObject* lower, SceneObject* upper, SceneObject* canvas)> change;
    Vector2 click;
    // Names of the buttons that reacted, joined in order. Empty means that neither did, and a
    // click reaching both would show as two names run together.
    std::string clicked;
};

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// testing::Test base next to Fixture's.
class Overlap : public Fixture, public testing::WithParamInterface<OverlapCase> { };

// Lower spans x from -40 to 20 and Upper from -20 to 40, so x = 0 hits both and x = -35 hits Lower
// alone. Upper lies on top as the later sibling.
TEST_P(Overlap, AClickReachesOnlyTheTopmostReceiver)
{
    std::string clicked;
    auto* lower = Box("Lower", { -10, 0 }, { 60, 60 });
    auto* upper = Box("Upper", { 10, 0 }, { 60, 60 });
    for (auto* object : { lower, upper }) {
        auto* button = object->AddComponent<Button>();
        // The object pointer is captured by value because the loop variable is gone by the time
        // the click arrives.
        button->onClick.AddListener([&clicked, object] { clicked += object->name; });
    }
    // Runs after both buttons exist, since some cases look up the Button or Image they alter.
    GetParam().change(lower, upper, canvas);
    Click(GetParam().click);
    Frame();
    EXPECT_EQ(clicked, GetParam().clicked);
}

// A button that is not interactable still takes the click, so nothing is recorded. Clearing
// raycastTarget or deactivating the object takes Upper out of the search, and Lower gets the click
// instead.
INSTANTIATE_TEST_SUITE_P(Buttons, Overlap,
    testing::Values(
        OverlapCase { "overlap", [](auto...) { }, At(0, 0), "Upper" },
        OverlapCase { "lowerOnly", [](auto...) { }, At(-35, 0), "Lower" },
        OverlapCase { "outside", [](auto...) { }, At(80, 80), "" },
        OverlapCase { "upperDisabled", [](SceneObject*, SceneObject* upper, SceneObject*) { upper->GetComponent<Button>()->interactable = false; }, At(0, 0), "" },
        OverlapCase { "upperNotATarget", [](SceneObject*, SceneObject* upper, SceneObject*) { upper->GetComponent<Image>()->raycastTarget = false; }, At(0, 0), "Lower" },
        OverlapCase { "upperInactive", [](SceneObject*, SceneObject* upper, SceneObject*) { upper->SetActive(false); }, At(0, 0), "Lower" },
        OverlapCase { "upperFirstSibling", [](SceneObject*, SceneObject* upper, SceneObject*) { upper->transform()->SetSiblingIndex(0); }, At(0, 0), "Lower" },
        OverlapCase { "lowerInHigherCanvas",
            [](SceneObject* lower, SceneObject*, SceneObject*) {
                auto* c = lower->AddComponent<Canvas>();
                // With overrideSorting the nested canvas is placed by its own sortingOrder, which
                // lifts Lower above Upper in spite of the sibling order.
                c->overrideSorting = true;
                c->sortingOrder = 5;
            },
            At(0, 0), "Lower" },
        OverlapCase { "childOfUpperWithoutHandler",
            [](SceneObject*, SceneObject* upper, SceneObject*) {
                // The label can be hit but handles no clicks, so it must not swallow this one: the
                // event goes up to the Button on its parent.
                auto* label = SceneObject::Create("Label", upper->transform(), TransformKind::Rect);
                label->rectTransform()->sizeDelta = { 20, 20 };
                label->AddComponent<Image>();
            },
            At(0, 0), "Upper" }),
    [](testing::TestParamInfo<OverlapCase> const& param) { return std::string(param.param.name); });

// Records the notifications a script component gets for the kinds it declares.
struct NotificationLog final : ScriptComponent, IEventHandler {
    std::vector<std::string> names;
    // Asks for all kinds, so that the names can be compared one to one with what the EventTrigger
    // on the same object fires.
    EventMask HandledEvents() const override { return kAllEvents; }
    void OnNotification(std::string_view method, NotificationArgs const&) override
    {
        // The selected object gets UpdateSelected every frame; the first one is enough.
        if (method != "OnUpdateSelected" || std::find(names.begin(), names.end(), method) == names.end())
            names.emplace_back(method);
    }
};

// Walks one object through hover, press, drag, scroll, selection and keys. An EventTrigger and a
// NotificationLog sit on the same object, and both must see the same sequence.
TEST_F(Fixture, EveryTriggerKindFiresInItsOrder)
{
    auto* object = Box("Trigger", { 0, 0 }, { 100, 100 });
    auto* trigger = object->AddComponent<EventTrigger>();
    std::vector<int> fired;
    for (int kind = 0; kind < kEventTriggerTypeCount; ++kind)
        trigger->AddEntry(EventTriggerType(kind)).AddListener([&fired, kind](BaseEventData&) {
            // UpdateSelected repeats over the frames in which the object stays selected, and how
            // often is of no interest. Only its first arrival is kept, as in NotificationLog, or
            // the two records could not match one expected list.
            if (kind != int(EventTriggerType::UpdateSelected) || std::find(fired.begin(), fired.end(), kind) == fired.end())
                fired.push_back(kind);
        });
    auto* log = object->AddComponent<NotificationLog>();

    Pointer(Type::PointerMove, At(0, 0)); // enter
    Frame();
    Pointer(Type::PointerDown, At(0, 0)); // down, potential drag
    Frame();
    // The box reaches from -50 to 50, so the pointer is still over it at x = 20. That is why the
    // release gives a click and a drop on the same object, and no exit comes early.
    Pointer(Type::PointerMove, At(20, 0)); // begin drag, drag
    Frame();
    Pointer(Type::PointerUp, At(20, 0)); // up, click, drop, end drag
    Frame();
    InputEvent scroll;
    scroll.type = Type::Scroll;
    scroll.position = At(20, 0);
    scroll.scrollDelta = { 0, 1 };
    Input::Enqueue(scroll);
    Frame();
    // Select is expected just once, after Scroll, so the earlier press on this box must not have
    // selected it.
    events->SetSelectedGameObject(object); // select, then update-selected each frame
    Frame();
    Key(KeyCode::RightArrow); // move
    Frame();
    Key(KeyCode::Return); // submit
    Key(KeyCode::Escape); // cancel
    Frame();
    events->SetSelectedGameObject(nullptr); // deselect
    // x = 90 lies beyond the box's edge at 50, so the pointer leaves it.
    Pointer(Type::PointerMove, At(90, 90)); // exit
    Frame();

    using T = EventTriggerType;
    std::vector<T> order { T::PointerEnter, T::PointerDown, T::InitializePotentialDrag, T::BeginDrag, T::Drag, T::PointerUp, T::PointerClick, T::Drop,
        T::EndDrag, T::Scroll, T::Select, T::UpdateSelected, T::Move, T::Submit, T::Cancel, T::Deselect, T::PointerExit };
    std::vector<int> expected;
    std::vector<std::string> names;
    for (auto kind : order) {
        expected.push_back(int(kind));
        names.emplace_back(EventNotificationName(kind));
    }
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(log->names, names) << "script components on the receiving object get the same events as notifications";
    // Guards the expected list itself: a kind that never fires and is also absent from order would
    // pass the two comparisons above, but leaves this set too small.
    EXPECT_EQ(std::set<int>(fired.begin(), fired.end()).size(), size_t(kEventTriggerTypeCount));
}

TEST_F(Fixture, DragFromOneObjectDropsOnAnother)
{
    std::vector<std::string> journal;
    // Adds a listener that writes "Name:Kind". object and kind are copied into it because they are
    // parameters that end with this call, while journal outlives the input.
    auto record = [&](SceneObject* object, EventTriggerType kind) {
        object->GetComponent<EventTrigger>()->AddEntry(kind).AddListener([&journal, object, kind](BaseEventData&) {
            journal.push_back(object->name + ":" + std::string(EventTriggerTypeName(kind)));
        });
    };
    auto* from = Box("From", { -50, 0 }, { 40, 40 });
    auto* to = Box("To", { 50, 0 }, { 40, 40 });
    from->AddComponent<EventTrigger>();
    to->AddComponent<EventTrigger>();
    using T = EventTriggerType;
    // Both boxes listen for the same six kinds, so an event delivered to the wrong one would show
    // up in the journal.
    for (auto kind : { T::BeginDrag, T::Drag, T::EndDrag, T::Drop, T::PointerClick, T::PointerUp })
        for (auto* object : { from, to })
            record(object, kind);
    Pointer(Type::PointerDown, At(-50, 0));
    Frame();
    // x = 0 is over neither box (From ends at -30, To begins at 30). The drag still belongs to
    // From, which gets BeginDrag and the first Drag here.
    Pointer(Type::PointerMove, At(0, 0));
    Frame();
    Pointer(Type::PointerMove, At(50, 0));
    Frame();
    Pointer(Type::PointerUp, At(50, 0));
    Frame();
    // The box that was pressed keeps PointerUp and EndDrag, and only Drop goes to the box under
    // the pointer, before EndDrag. PointerClick is missing because press and release were on
    // different objects.
    std::vector<std::string> expected { "From:BeginDrag", "From:Drag", "From:Drag", "From:PointerUp", "To:Drop", "From:EndDrag" };
    EXPECT_EQ(journal, expected);
}

TEST_F(Fixture, InputFieldTakesTextAndEndsEditing)
{
    auto* box = Box("Name", { 0, 0 }, { 160, 30 });
    auto* field = box->AddComponent<InputField>();
    auto* label = SceneObject::Create("Text", box->transform(), TransformKind::Rect);
    // Anchors at opposite corners with a zero sizeDelta stretch the label over the whole box.
    label->rectTransform()->anchorMin = { 0, 0 };
    label->rectTransform()->anchorMax = { 1, 1 };
    label->rectTransform()->sizeDelta = { 0, 0 };
    field->textComponent = label->AddComponent<Text>();
    // The limit counts characters, not bytes: 你好ab is four characters but eight bytes in UTF-8.
    field->characterLimit = 4;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](std::string text) { changes.push_back(text); });
    field->onEndEdit.AddListener([&](std::string text) { ends.push_back(text); });

    // Inside a fixture test this call finds the fixture's member function, while Type:: finds the
    // enum alias above, because a name before :: is looked up among types and namespaces only. No
    // field has focus yet, so the text leaves no entry in changes.
    Type("ignored before focus");
    Frame();
    Click(At(0, 0));
    Frame();
    EXPECT_TRUE(field->isFocused());
    Type("你好");
    Type("abc"); // the limit cuts it to 你好ab
    Frame();
    Key(KeyCode::Backspace);
    // Moves the caret in front of the a, so x goes in before it. Moving the caret is no change of
    // value and adds nothing to changes.
    Key(KeyCode::LeftArrow);
    Type("x"); // 你好xa
    Frame();
    EXPECT_TRUE(ends.empty());
    Key(KeyCode::Return);
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(changes, (std::vector<std::string> { "你好", "你好ab", "你好a", "你好xa" }));
    EXPECT_EQ(ends, (std::vector<std::string> { "你好xa" }));
    EXPECT_EQ(field->textComponent->text, "你好xa");

    // Escape ends editing with the text it had when focused; a click elsewhere ends it too.
    Click(At(0, 0));
    Type("!!");
    Key(KeyCode::Escape);
    Frame();
    Click(At(0, 0));
    // The field already holds four characters, its limit, so z finds no room and the last entry in
    // ends is still 你好xa.
    Type("z");
    Frame();
    Click(At(90, -90));
    Frame();
    // One entry for each of the three edits, ended by Return, by Escape and by the click outside
    // the box.
    EXPECT_EQ(ends, (std::vector<std::string> { "你好xa", "你好xa", "你好xa" }));
    EXPECT_EQ(field->text(), "你好xa");
}

TEST_F(Fixture, TogglesOfAGroupExcludeEachOther)
{
    auto* groupObject = SceneObject::Create("Group", canvas->transform(), TransformKind::Rect);
    auto* group = groupObject->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::string journal;
    for (int i = 0; i < 3; ++i) {
        auto* toggle = Box(("T" + std::to_string(i)).c_str(), { float(i * 50 - 50), 0 }, { 40, 40 })->AddComponent<Toggle>();
        // The states are set before the toggles join the group and before the listeners are added,
        // so the group starts with T0 alone switched on and the journal starts empty.
        toggle->SetIsOnWithoutNotify(i == 0);
        toggle->SetGroup(group);
        toggle->onValueChanged.AddListener([&journal, i](bool on) { journal += std::to_string(i) + (on ? "+" : "-"); });
        toggles.push_back(toggle);
    }
    // T2 sits at 2 * 50 - 50 = 50. Turning it on first switches T0 off, and T1, which was off
    // already, reports nothing.
    Click(At(50, 0));
    Frame();
    EXPECT_EQ(journal, "0-2+") << "the others turn off before the new one reports";
    Click(At(50, 0)); // the last one on stays on
    Frame();
    EXPECT_EQ(journal, "0-2+");
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*> { toggles[2] });
}

TEST_F(Fixture, SliderFollowsThePointerAndScrollViewFollowsTheDrag)
{
    auto* track = Box("Slider", { 0, 50 }, { 100, 20 });
    auto* slider = track->AddComponent<Slider>();
    // With zero size the fill is shaped by its anchors alone, and the slider moves the right one
    // to show its value.
    auto* fill = Box("Fill", { 0, 0 }, { 0, 0 }, track);
    fill->rectTransform()->anchorMin = { 0, 0 };
    fill->rectTransform()->anchorMax = { 0, 1 };
    slider->fillRect = fill->rectTransform();
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // The track spans x from -50 to 50, so x = -30 is (-30 + 50) / 100 = 0.2 of the way and gives
    // 2 out of 10. In the same way x = 30 gives 8.
    Pointer(Type::PointerDown, At(-30, 50)); // 20% along
    Frame();
    Pointer(Type::PointerMove, At(30, 50)); // 80%
    Frame();
    Pointer(Type::PointerUp, At(30, 50));
    Frame();
    // The release happens at the same point as the last move and reports no further value.
    EXPECT_EQ(values, (std::vector<float> { 2, 8 }));
    EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax.x, 0.8f);

    auto* view = Box("View", { 0, -40 }, { 100, 60 });
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* content = Box("Content", { 0, 0 }, { 100, 200 }, view);
    // Anchor and pivot both at the top edge make anchoredPosition.y = 0 the unscrolled position,
    // with y growing as the content is dragged up.
    content->rectTransform()->anchorMin = content->rectTransform()->anchorMax = { 0.5f, 1 };
    content->rectTransform()->pivot = { 0.5f, 1 };
    scroll->content = content->rectTransform();
    scroll->horizontal = false;
    Pointer(Type::PointerDown, At(0, -40));
    Frame();
    Pointer(Type::PointerMove, At(0, 0)); // 40 up
    Frame();
    // The pointer has long left the view, whose top edge is at y = -10, yet the drag goes on
    // acting on it.
    Pointer(Type::PointerMove, At(0, 300)); // far beyond: clamped at the bottom of the content
    Frame();
    Pointer(Type::PointerUp, At(0, 300));
    Frame();
    // The content is 200 high and the view 60, so it can travel 200 - 60 = 140, far less than the
    // pointer moved.
    EXPECT_FLOAT_EQ(content->rectTransform()->anchoredPosition.y, 140);
    EXPECT_FLOAT_EQ(content->rectTransform()->anchoredPosition.x, 0);
}

}
