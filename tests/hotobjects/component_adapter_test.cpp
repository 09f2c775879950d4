/*
 * Hangs interpreted components on scene objects and checks what reaches them from the engine:
 * notifications, physics contacts, root motion, pointer events, enabling and object destruction. A
 * test builds the scene, binds an interpreted instance through AddHot, triggers something natively
 * and compares the text that TakeTrace returns. TakeTrace also empties the trace, so many tests
 * call it once before the step they check, to drop what activation left there. Errors thrown by
 * interpreted code don't reach the test directly; they are read from a LogCapture that must be
 * open before the call.
 */
#include "hotobjects/component_adapter.h"

#include "tests/hotobjects/hot_fixture.h"

#include "hotobjects/life_cycle_mgr.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/scripted_input.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/render/sprite_animator.h"

#include <vector>

using namespace Velmor::Core;
using namespace HotTest;

namespace {

class ComponentAdapterTest : public HotObjectsTest { };

// Each row sends one message and takes the trace straight after it, so a call too many or too few
// shows in its own row. The second argument is a transform, yet the trace reads "wall": the
// interpreted side gets the object itself and reads its name.
TEST_F(ComponentAdapterTest, ForwardsNotificationsThroughTheEnginesGenericPath)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    auto* other = Engine::SceneObject::Create("wall");
    auto* adaptor = AddHot(*object, "Receiver");
    TakeTrace();
    struct Row {
        std::string_view name;
        Engine::NotificationArgs args;
        std::string expected;
    };
    std::vector<Row> rows {
        { "OnApplicationPause", { true }, "pause True" },
        { "OnTriggerEnter2D", { Engine::Ref<Engine::Object>(other->transform()) }, "trigger wall" },
        { "OnMouseDown", {}, "mouse down" },
        // The class has no such method: nothing is called.
        { "OnBecameVisible", {}, "" },
        // Not a forwarded notification.
        { "OnSomethingElse", {}, "" },
    };
    for (auto const& row : rows) {
        object->SendMessage(row.name, row.args);
        EXPECT_EQ(TakeTrace(), row.expected) << row.name;
    }
    float samples[] = { 1, 2, 3 };
    // Audio goes to the carrier directly, with a span over the native array. The last sample turns
    // from 3 into 6, which shows that the interpreted method writes into this very buffer and not
    // into a copy.
    adaptor->OnNotification("OnAudioFilterRead", { std::span<float>(samples), int64_t(2) });
    EXPECT_EQ(TakeTrace(), "audio 2");
    EXPECT_EQ(samples[2], 6.0f);
}

// An interpreted class without OnAnimatorMove leaves the root motion to the animator; one with it
// gets the call and the animator moves nothing.
TEST_F(ComponentAdapterTest, RootMotionIsTheAnimatorsUnlessTheClassMovesTheObjectItself)
{
    StepFrame();
    // The clip holds pointers to this local sprite, so it has to outlive both rows.
    Engine::Sprite frame;
    Engine::SpriteAnimationClip clip;
    clip.name = "run";
    clip.frameRate = 10;
    clip.frames = { &frame, &frame };
    // Root motion acts as a distance per second: 1 along x over the step of 0.1 s gives the 0.1
    // expected for "Receiver". "RootMover" stays at 0 because its own method takes over and only
    // traces.
    clip.rootMotion = { 1, 0 };
    struct Row {
        std::string_view hotClass;
        float movedX;
        std::string trace;
    } const rows[] = { { "Receiver", 0.1f, "" }, { "RootMover", 0, "animator move" } };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.hotClass);
        auto* object = Engine::SceneObject::Create(std::string(row.hotClass));
        auto* animator = object->AddComponent<Engine::SpriteAnimator>();
        animator->clips = { clip };
        animator->applyRootMotion = true;
        AddHot(*object, row.hotClass);
        animator->Play("run");
        // Taken after activation and Play, so the trace compared below holds the calls of the one
        // step only.
        TakeTrace();
        Engine::Runtime::Step(0.1f);
        EXPECT_NEAR(object->transform()->position().x, row.movedX, 1e-5f);
        EXPECT_EQ(TakeTrace(), row.trace);
    }
}

// A body crossing a trigger zone and then hitting a wall, both carrying interpreted components: the
// enter, stays and exit reach both sides step by step, the collision brings a Collision2D readable
// from C#, and C# finds colliders and moves bodies through the physics API.
TEST_F(ComponentAdapterTest, PhysicsNotificationsReachInterpretedComponents)
{
    // Without gravity the mover stays at height 0 and meets both boxes on its way along x.
    Physics::Physics2D::SetGravity({ 0, 0 });
    StepFrame();
    auto box = [&](char const* name, float x, float width, bool trigger) {
        auto* object = Engine::SceneObject::Create(name);
        object->transform()->SetPosition({ x, 0, 0 });
        auto* collider = object->AddComponent<Physics::BoxCollider2D>();
        collider->SetSize({ width, 1 });
        collider->SetIsTrigger(trigger);
        AddHot(*object, "ContactProbe");
        return object;
    };
    // Along x the mover covers -1.1 to -0.9, the zone -0.25 to 0.25 and the wall 1.75 to 2.25.
    // Moving right, it has left the zone long before it touches the wall, so exit and hit fall
    // into different steps.
    box("zone", 0, 0.5f, true);
    box("wall", 2, 0.5f, false);
    auto* mover = box("mover", -1, 0.2f, false);
    auto* body = mover->AddComponent<Physics::Rigidbody2D>();
    // The body is handed over by its object id, and the interpreted method finds and pushes it.
    // Without a successful push nothing would touch, hence the assertion before the frames run.
    auto pushed = FixtureDomain().InvokeStatic("HotUpdateScripts.ContactProbe", "Push", std::vector<Interp::Value> { Interp::Value(body->GetId()), Interp::Value(10.0f) });
    ASSERT_TRUE(pushed) << pushed.GetError().message;
    TakeTrace();
    std::vector<std::string> steps;
    // Frames without a contact leave no entry, so steps lists the contact frames in order,
    // whatever the number of empty frames between them.
    for (int i = 0; i < 14; ++i) {
        StepFrame();
        if (auto trace = TakeTrace(); !trace.empty())
            steps.push_back(trace);
    }
    ASSERT_GE(steps.size(), 4u) << testing::PrintToString(steps);
    EXPECT_EQ(steps[0], "zone enter mover;mover enter zone (trigger)");
    size_t i = 1;
    // The number of stays depends on speed and step length, so they are skipped rather than
    // counted. Starting from 1, an index of at least 2 proves one stay or more; the assertion
    // after it keeps the reads of the exit and hit entries in range.
    for (; i < steps.size() && steps[i] == "zone stay mover;mover stay zone"; ++i) { }
    EXPECT_GE(i, 2u);
    ASSERT_LT(i + 1, steps.size()) << testing::PrintToString(steps);
    EXPECT_EQ(steps[i], "zone exit mover;mover exit zone");
    // Both sides' lines share one entry, joined by a semicolon, and this takes the part before the
    // first one. The boxes are equally high and meet face to face, which gives two contacts and a
    // normal without a vertical part.
    EXPECT_EQ(steps[i + 1].substr(0, steps[i + 1].find(";")), "wall hit mover contacts 2 normal.y 0.0 body False");
    EXPECT_NE(steps[i + 1].find("mover hit wall contacts 2"), std::string::npos) << steps[i + 1];
    EXPECT_NE(steps[i + 1].find("body True"), std::string::npos) << steps[i + 1];

    // A failed call and a result that is no string both become "error", so the comparison fails
    // with readable text instead of dereferencing nothing.
    auto hitAt = [&](float x, float y) {
        auto found = FixtureDomain().InvokeStatic("HotUpdateScripts.ContactProbe", "HitAt", std::vector<Interp::Value> { Interp::Value(x), Interp::Value(y) });
        return found && found.Value().AsString() ? *found.Value().AsString() : std::string("error");
    };
    EXPECT_EQ(hitAt(2, 0), "wall");
    // The boxes are 1 high around height 0 and end at 0.5, so a point at height 3 lies outside
    // them.
    EXPECT_EQ(hitAt(0, 3), "nothing");
}

// Notifications with one object take the carrier's direct way into managed code: the argument
// arrives typed (null once its object is gone), a throw is logged with the script's stack and the
// next call goes on, an argument the method cannot take is an error, and a
// carrier rebound to another instance (a hot reload) calls that one's methods.
TEST_F(ComponentAdapterTest, OneObjectNotificationsKeepTheirArgumentsErrorsAndInstance)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    auto* adaptor = AddHot(*object, "Picky");
    // The shape decides a case below: the stay method accepts the box, while the circle is the
    // argument it cannot take.
    auto collider = [](char const* name, bool box) -> Physics::Collider2D* {
        auto* holder = Engine::SceneObject::Create(name);
        if (box)
            return holder->AddComponent<Physics::BoxCollider2D>();
        return holder->AddComponent<Physics::CircleCollider2D>();
    };
    auto* good = collider("good", true);
    auto* bad = collider("bad", false);
    auto* gone = collider("gone", true);
    // The reference is made while the collider still lives and is sent after its destruction. That
    // is the case in which the method has to see null.
    Engine::Ref<Engine::Object> goneRef(gone);
    Engine::Object::DestroyImmediate(gone->gameObject());
    TakeTrace();

    struct Row {
        std::string_view name;
        Physics::Collider2D* argument;
        std::string trace;
        std::string exception; // empty: none logged
    };
    // "refused bad" comes with a trace, so that method was entered and then threw; the row after
    // it shows that the next call still works. The cast error has an empty trace because the
    // argument failed before the method could trace.
    std::vector<Row> const rows {
        { "OnTriggerEnter2D", good, "enter good", "" },
        { "OnTriggerEnter2D", bad, "enter bad", "refused bad" },
        { "OnTriggerEnter2D", good, "enter good", "" },
        { "OnTriggerStay2D", good, "stay box good", "" },
        { "OnTriggerStay2D", bad, "", "InvalidCastException" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.argument->gameObject()->name);
        // A capture for each row keeps one row's exception out of the next row's count.
        Engine::LogCapture log;
        object->SendMessage(row.name, { Engine::Ref<Engine::Object>(row.argument) });
        EXPECT_EQ(TakeTrace(), row.trace);
        auto const& entries = log.Entries();
        if (row.exception.empty()) {
            EXPECT_TRUE(log.Lines(Engine::LogType::Exception).empty()) << testing::PrintToString(log.Lines());
            continue;
        }
        ASSERT_EQ(log.Lines(Engine::LogType::Exception).size(), 1u) << testing::PrintToString(log.Lines());
        EXPECT_NE(entries.back().text.find(row.exception), std::string::npos) << entries.back().text;
        EXPECT_TRUE(entries.back().exception);
    }
    {
        Engine::LogCapture log;
        object->SendMessage("OnTriggerEnter2D", { Engine::Ref<Engine::Object>(bad) });
        ASSERT_FALSE(log.Entries().empty());
        ASSERT_TRUE(log.Entries().back().exception);
        auto const& data = log.Entries().back().exception->data;
        auto stack = data.find("StackTrace");
        ASSERT_NE(stack, data.end());
        EXPECT_NE(stack->second.find("HotUpdateScripts.Picky.OnTriggerEnter2D"), std::string::npos) << stack->second;
        // The stack shown to script authors names the interpreted method but none of the dispatch
        // frames that led to it.
        EXPECT_EQ(stack->second.find("Velmor.Core.Dispatch"), std::string::npos) << stack->second;
    }
    TakeTrace();
    object->SendMessage("OnTriggerEnter2D", { goneRef });
    EXPECT_EQ(TakeTrace(), "enter null");

    // The new instance is of another class on purpose. A method kept from Picky would trace "enter
    // good", while Receiver's own traces "trigger good".
    auto other = FixtureDomain().CreateUninitialized(FixtureDomain().FindHotType("HotUpdateScripts.Receiver"));
    ASSERT_TRUE(other);
    // As a hot reload rebinds it.
    adaptor->Reset();
    // Reset leaves the carrier without an instance, so the domain and the instance are both set
    // again before the next message.
    adaptor->SetAppDomain(&FixtureDomain());
    adaptor->SetILInstance(other.Value());
    object->SendMessage("OnTriggerEnter2D", { Engine::Ref<Engine::Object>(good) });
    EXPECT_EQ(TakeTrace(), "trigger good");
}

// A carrier added as a plain component has neither domain nor instance. It must let a message pass
// without a call, and its text form falls back to the object's name with the native type.
TEST_F(ComponentAdapterTest, UnboundCarrierIgnoresNotifications)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    auto* adaptor = AddHot(*object, "Receiver");
    // The bound carrier has to go first; otherwise it would answer the message and fill the trace.
    Engine::Object::DestroyImmediate(adaptor);
    TakeTrace();
    auto* bare = object->AddComponent<ComponentAdapter::Adaptor>();
    object->SendMessage("OnTriggerEnter2D", { Engine::Ref<Engine::Object>(object) });
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(bare->ToString(), "hot (ComponentAdapter.Adaptor)");
}

TEST_F(ComponentAdapterTest, NullReferenceInAwakeIsLoggedAndTheComponentStaysUnactivated)
{
    StepFrame();
    // Opened before AddHot, because Awake runs inside that call and its error would be missed
    // later.
    Engine::LogCapture log;
    auto* object = Engine::SceneObject::Create("hot");
    auto* adaptor = AddHot(*object, "Broken");
    // Three frames would be enough for enable, Start and the per-frame calls. The trace still
    // holds Awake alone, so a failed activation brings none of them.
    for (int i = 0; i < 3; i++)
        StepFrame();
    EXPECT_EQ(TakeTrace(), "b.Awake");
    EXPECT_FALSE(adaptor->IsAwaked());
    auto exceptions = log.Lines(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("NullReferenceException"), std::string::npos) << exceptions[0];
    // The interpreted stack travels with it, for the log handler to merge.
    auto const& entry = log.Entries().back();
    ASSERT_TRUE(entry.exception);
    auto stack = entry.exception->data.find("StackTrace");
    ASSERT_NE(stack, entry.exception->data.end());
    EXPECT_NE(stack->second.find("HotUpdateScripts.Broken.Awake"), std::string::npos) << stack->second;
    // A later request does not start it again.
    adaptor->Awake();
    StepFrame();
    EXPECT_EQ(TakeTrace(), "");
}

// Reset takes a carrier back to its unbound state: the activated flag is off and the instance is
// none.
TEST_F(ComponentAdapterTest, TextFormIsTheInterpretedTypeName)
{
    auto* object = Engine::SceneObject::Create("hot");
    auto* adaptor = AddHot(*object, "Probe");
    EXPECT_EQ(adaptor->ToString(), "HotUpdateScripts.Probe");
    adaptor->Reset();
    EXPECT_FALSE(adaptor->IsAwaked());
    EXPECT_TRUE(adaptor->ILInstance().IsNone());
}

TEST_F(ComponentAdapterTest, DisableAndEnableAfterActivation)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    auto* adaptor = AddHot(*object, "Probe", "a");
    // These frames take the probe through its first enable and Start, so the calls traced below
    // come from SetEnabled alone.
    for (int i = 0; i < 3; i++)
        StepFrame();
    TakeTrace();
    adaptor->SetEnabled(false);
    EXPECT_EQ(TakeTrace(), "a.OnDisable");
    // The first enable after activation only resolves the method; later ones call it.
    adaptor->SetEnabled(true);
    EXPECT_EQ(TakeTrace(), "");
    // Switching off first makes the next enable a real change, and this time OnEnable is called.
    adaptor->SetEnabled(false);
    adaptor->SetEnabled(true);
    EXPECT_EQ(TakeTrace(), "a.OnDisable;a.OnEnable");
    // A disabled carrier on an active object still gets its per-frame calls.
    adaptor->SetEnabled(false);
    TakeTrace();
    StepFrame();
    EXPECT_EQ(TakeTrace(), "a.FixedUpdate;a.Update;a.LateUpdate");
}

}

namespace {

// On a 200x200 screen: a canvas with an event system and an image "Panel" at its centre.
Engine::SceneObject* UIPanel()
{
    namespace UI = Engine::UI;
    UI::Toolkit::RegisterComponents();
    UI::Screen::SetSize(200, 200);
    auto* canvas = Engine::SceneObject::Create("Canvas", nullptr, Engine::TransformKind::Rect);
    canvas->AddComponent<UI::Canvas>();
    Engine::SceneObject::Create("EventSystem")->AddComponent<UI::EventSystem>();
    auto* panel = Engine::SceneObject::Create("Panel", canvas->transform(), Engine::TransformKind::Rect);
    // Centred on a 200x200 screen, a panel of 80 covers 60 to 140 on both axes. Its middle is the
    // (100.0, 100.0) that the click tests expect.
    panel->rectTransform()->sizeDelta = { 80, 80 };
    panel->AddComponent<UI::Image>();
    return panel;
}

// Plays one scripted click aimed at the panel by its path and steps three frames so that press,
// release and click are all delivered. A script that fails to parse ends only this helper, not the
// calling test, which then fails on its missing trace.
void ClickPanel()
{
    auto script = Engine::UI::ScriptedInput::Parse(R"({"events": [{"frame": 1, "type": "click", "target": "Canvas/Panel"}]})", "click");
    ASSERT_TRUE(script);
    script.Value()->Start();
    for (int i = 0; i < 3; ++i)
        StepFrame();
}

}

// The probe's up handler throws between press and click. The trace still has both "down" and
// "click", so an error in one handler is logged and does not hold back the next event.
TEST_F(ComponentAdapterTest, InterpretedPointerHandlersGetTheEventsDataAndMakeTheirObjectAReceiver)
{
    auto* panel = UIPanel();
    AddHot(*panel, "PointerProbe");
    StepFrame();
    TakeTrace();
    Engine::LogCapture log;
    ClickPanel();
    EXPECT_EQ(TakeTrace(), "down Panel;click Panel (100.0, 100.0) Panel 1");
    auto exceptions = log.Lines(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("up failed"), std::string::npos) << exceptions[0];

    // Beside a button both are called, the button's listeners from the native side.
    int clicks = 0;
    panel->AddComponent<Engine::UI::Button>()->onClick.AddListener([&] { clicks++; });
    ClickPanel();
    EXPECT_EQ(clicks, 1);
    // The last number in the trace goes from 1 to 2 with the second click, so the probe still gets
    // its events with the button beside it.
    EXPECT_EQ(TakeTrace(), "down Panel;click Panel (100.0, 100.0) Panel 2");
}

TEST_F(ComponentAdapterTest, HotCodeSetsATextAndSeesAnotherObjectsTextGo)
{
    auto* panel = UIPanel();
    auto* text = panel->AddComponent<Engine::UI::Text>();
    auto* other = Engine::SceneObject::Create("Other", panel->transform(), Engine::TransformKind::Rect);
    other->AddComponent<Engine::UI::Text>()->text = "其他";
    auto* adaptor = AddHot(*panel, "ScoreText");
    for (int i = 0; i < 2; ++i)
        StepFrame();
    EXPECT_EQ(text->text, "得分 42");
    // Asks the same interpreted instance each time, so a changed answer can come only from the
    // texts it looks at.
    auto describe = [&] {
        auto described = FixtureDomain().Invoke(Interp::Value(adaptor->ILInstance()), "Describe");
        return described && described->AsString() ? *described->AsString() : std::string("error");
    };
    EXPECT_EQ(describe(), "得分 42 | 其他 14");
    // Destroyed at once, with no frame in between: the next call must already find the other text
    // gone, and the interpreted code catches the error this raises.
    Engine::Object::DestroyImmediate(other);
    EXPECT_EQ(describe(), "得分 42 | missing raised");
}
