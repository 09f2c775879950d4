/*
 * Checks the scheduler that activates interpreted components and runs their per-frame calls, along
 * with native tasks that have an optional condition. Tests add items, step frames and compare the
 * trace, whose order shows the order in which items ran within the fixed, update and late passes.
 * Components need a few frames before they get every call, so many tests step two or three and
 * drop the trace first. The cases cover waiting, removal, errors and a reset, also from inside a
 * running pass.
 */
#include "hotobjects/life_cycle_mgr.h"
#include "tests/support/manual_clock.h"

#include "tests/hotobjects/hot_fixture.h"

#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace Velmor::Core;
using namespace HotTest;

namespace {

class LifeCycleMgrTest : public HotObjectsTest { };

// The frames after activation, as Part of the scheduler's contract: enable in the activation frame's
// late callback, Start and the first LateUpdate one frame later, every call from the frame after.
std::vector<std::string> const kActivatedOrder {
    "a.OnEnable",
    "a.Start;a.LateUpdate",
    "a.FixedUpdate;a.Update;a.LateUpdate",
    "a.FixedUpdate;a.Update;a.LateUpdate",
};

TEST_F(LifeCycleMgrTest, ComponentCreatedActiveGetsItsCallsFrameByFrame)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    AddHot(*object, "Probe", "a");
    // AddHot activates an object that is already active at once, so Awake is traced before a frame
    // is stepped and is not part of the table.
    EXPECT_EQ(TakeTrace(), "a.Awake");
    for (auto const& expected : kActivatedOrder) {
        StepFrame();
        EXPECT_EQ(TakeTrace(), expected);
    }
}

TEST_F(LifeCycleMgrTest, ComponentOnInactiveObjectWaitsUntilItIsActive)
{
    // The retry delay runs on this clock, so the test decides when it is over and doesn't depend
    // on real time.
    TestSupport::ManualClock clock;
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    object->SetActive(false);
    auto* adaptor = AddHot(*object, "Probe", "a");
    // Each round moves the clock 2 ms, past the 1 ms delay, so the activation is tried again and
    // again and must keep waiting.
    for (int i = 0; i < 3; i++) {
        clock.Advance(std::chrono::milliseconds(2));
        StepFrame();
    }
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_TRUE(adaptor->IsAwaking());
    object->SetActive(true);
    // The activation tests again after each 1 ms delay, from the frame's drain.
    clock.Advance(std::chrono::milliseconds(2));
    StepFrame();
    EXPECT_EQ(TakeTrace(), "a.Awake;a.OnEnable");
    // Starts at 1 because the enable, entry 0 of the table, was already traced together with Awake
    // in the frame before.
    for (size_t i = 1; i < kActivatedOrder.size(); i++) {
        StepFrame();
        EXPECT_EQ(TakeTrace(), kActivatedOrder[i]);
    }
}

TEST_F(LifeCycleMgrTest, DestroyedWhileWaitingMakesNoInterpretedCall)
{
    TestSupport::ManualClock clock;
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    object->SetActive(false);
    AddHot(*object, "Probe", "a");
    Engine::Object::Destroy(object);
    // The clock passes the retry delay in each round, so a waiting activation that had survived
    // its object would show in the trace. The two counts show that no item stays behind either.
    for (int i = 0; i < 4; i++) {
        clock.Advance(std::chrono::milliseconds(2));
        StepFrame();
    }
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(LifeCycleMgr::Instance()->AwakeItemCount(), 0u);
    EXPECT_EQ(LifeCycleMgr::Instance()->UpdateItemCount(), 0u);
}

TEST_F(LifeCycleMgrTest, AnItemThatThrowsIsLoggedAndTheNextItemsRun)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    // The thrower is added before the probe, so its error comes first in the pass and could cut
    // off "b".
    AddHot(*object, "Thrower");
    AddHot(*object, "Probe", "b");
    for (int i = 0; i < 2; i++)
        StepFrame();
    TakeTrace();
    Engine::LogCapture log;
    StepFrame();
    EXPECT_EQ(TakeTrace(), "b.FixedUpdate;b.Update;b.LateUpdate");
    auto exceptions = log.Lines(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("update failed"), std::string::npos);
    // The interpreted stack, with file and line.
    auto const& info = *log.Entries().back().exception;
    ASSERT_TRUE(info.data.contains("StackTrace")) << info.ToString();
    EXPECT_NE(info.data.at("StackTrace").find("HotUpdateScripts.Thrower.Fail"), std::string::npos) << info.data.at("StackTrace");
    EXPECT_NE(info.data.at("StackTrace").find("HotObjects.cs:"), std::string::npos) << info.data.at("StackTrace");
}

TEST_F(LifeCycleMgrTest, CallThatRemovesItemsSkipsNoRemainingItem)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    auto* first = AddHot(*object, "Probe", "a");
    auto* remover = AddHot(*object, "Remover");
    auto* last = AddHot(*object, "Probe", "c");
    (void)last;
    for (int i = 0; i < 2; i++)
        StepFrame();
    TakeTrace();
    // The remover destroys the item before it (and itself stays): "c" must still run this frame.
    auto& domain = FixtureDomain();
    auto victimType = domain.FindType("Engine.ScriptComponent");
    // The remover gets its victim as an interpreted array holding the first probe's instance, set
    // after activation so that the removal happens in the next stepped frame.
    auto array = domain.CreateArray(victimType, std::vector<Interp::Value> { Interp::Value(first->ILInstance()) });
    ASSERT_TRUE(array);
    ASSERT_TRUE(domain.SetMember(Interp::Value(remover->ILInstance()), "victims", Interp::Value(array.Value())));
    StepFrame();
    // With the items a, r and c at 0, 1 and 2, removing "a" during r's turn moves "c" to 1; simply
    // going on to 2 would miss it. "a" has had its Update by then but gets no LateUpdate.
    EXPECT_EQ(TakeTrace(), "a.FixedUpdate;c.FixedUpdate;a.Update;r.Update;a.OnDisable;a.OnDestroy;c.Update;c.LateUpdate");
    StepFrame();
    EXPECT_EQ(TakeTrace(), "c.FixedUpdate;r.Update;c.Update;c.LateUpdate");
}

TEST_F(LifeCycleMgrTest, ConditionsFalseLeaveItemsInPlace)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    AddHot(*object, "Probe", "a");
    for (int i = 0; i < 3; i++)
        StepFrame();
    TakeTrace();
    object->SetActive(false);
    // Drops whatever the deactivation itself traced, so the next check sees the frame alone.
    TakeTrace();
    StepFrame();
    EXPECT_EQ(TakeTrace(), "");
    // A false condition skips the item without removing it, so it can run again once the object is
    // active.
    EXPECT_EQ(LifeCycleMgr::Instance()->UpdateItemCount(), 1u);
}

// A condition sees what the calls before it in the same pass did.
TEST_F(LifeCycleMgrTest, EachConditionIsTestedAtItsOwnTurn)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    auto* target = Engine::SceneObject::Create("target");
    auto* switcher = AddHot(*object, "Switch");
    ASSERT_TRUE(FixtureDomain().SetMember(Interp::Value(switcher->ILInstance()), "target", Interp::Value(target->GetId())));
    AddHot(*target, "Probe", "t");
    int ran = 0;
    // Added between the two probes, the task tests the target's state at its own turn, after the
    // switch has run.
    LifeCycleMgr::Instance()->AddUpdateTask([&] { ran++; }, [&] { return target->activeSelf(); });
    AddHot(*target, "Probe", "u");
    for (int i = 0; i < 3; i++)
        StepFrame();
    TakeTrace();
    ran = 0;
    // Frames alternate: the switch turns the target on (its first enable only resolves
    // "OnEnable") or off before the target's items and the task have their turn.
    std::vector<std::pair<std::string, int>> const expected {
        { "s.Update;t.Update;u.Update;t.LateUpdate;u.LateUpdate", 1 },
        { "t.FixedUpdate;u.FixedUpdate;s.Update;t.OnDisable;u.OnDisable", 1 },
        { "s.Update;t.OnEnable;u.OnEnable;t.Update;u.Update;t.LateUpdate;u.LateUpdate", 2 },
    };
    // In the first frame the target is still off during the fixed pass and on by the update pass,
    // so only FixedUpdate is missing. In the second it is the other way round. The task's counter
    // is not cleared between frames: it reads 1, stays at 1 while the target is off, then reads 2.
    for (auto const& [trace, tasks] : expected) {
        StepFrame();
        EXPECT_EQ(TakeTrace(), trace);
        EXPECT_EQ(ran, tasks);
    }
}

// A condition's error ends the pass after every item before it ran; the others wait.
TEST_F(LifeCycleMgrTest, ConditionThatThrowsEndsThePassAfterTheItemsBeforeIt)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    AddHot(*object, "Probe", "a");
    AddHot(*object, "Probe", "b");
    bool fail = false;
    int ran = 0;
    // The condition sits between "b" and "c" in the update pass. Its error therefore costs only
    // "c" its Update, while the fixed and late passes run in full.
    LifeCycleMgr::Instance()->AddUpdateTask([&] { ran++; }, [&]() -> bool {
        if (fail)
            throw std::runtime_error("condition failed");
        return true;
    });
    AddHot(*object, "Probe", "c");
    for (int i = 0; i < 3; i++)
        StepFrame();
    TakeTrace();
    ran = 0;
    fail = true;
    // The second frame shows that the error removes nothing: the same items run and the condition
    // is tested again.
    for (int frame = 0; frame < 2; frame++) {
        Engine::LogCapture log;
        StepFrame();
        EXPECT_EQ(TakeTrace(), "a.FixedUpdate;b.FixedUpdate;c.FixedUpdate;a.Update;b.Update;a.LateUpdate;b.LateUpdate;c.LateUpdate");
        EXPECT_EQ(ran, 0);
        EXPECT_FALSE(log.Lines(Engine::LogType::Exception).empty());
    }
    fail = false;
    StepFrame();
    EXPECT_EQ(TakeTrace(), "a.FixedUpdate;b.FixedUpdate;c.FixedUpdate;a.Update;b.Update;c.Update;a.LateUpdate;b.LateUpdate;c.LateUpdate");
    EXPECT_EQ(ran, 1);
}

TEST_F(LifeCycleMgrTest, TasksRunEveryFrameWhileTheirConditionHolds)
{
    auto* scheduler = LifeCycleMgr::Instance();
    int always = 0, guarded = 0;
    bool open = false;
    Uuid a = scheduler->AddUpdateTask([&] { always++; });
    Uuid b = scheduler->AddUpdateTask([&] { guarded++; }, [&] { return open; });
    EXPECT_NE(a, b);
    // A UUID is written in groups of 8, 4, 4, 4 and 12 digits, so index 14 (8 + 1 + 4 + 1) is the
    // version digit, and 4 stands for a random one.
    EXPECT_EQ(a.ToString()[14], '4');
    StepFrame();
    // The first frame ran with the condition false, so after two frames the counters are 2 and 1.
    // Once the first task is removed they end at 2 and 2.
    open = true;
    StepFrame();
    EXPECT_EQ(always, 2);
    EXPECT_EQ(guarded, 1);
    // Tasks have no interpreted instance, and an empty one must not match them; both stay in the
    // list.
    scheduler->RemoveUpdateItem(Interp::Instance());
    EXPECT_EQ(scheduler->UpdateItemCount(), 2u);
    scheduler->RemoveUpdateItem(a);
    StepFrame();
    EXPECT_EQ(always, 2);
    EXPECT_EQ(guarded, 2);
}

TEST_F(LifeCycleMgrTest, ResetDropsEverythingPendingAndTheSchedulerRunsOn)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("hot");
    AddHot(*object, "Probe", "a");
    int ran = 0;
    LifeCycleMgr::Instance()->AddUpdateTask([&] { ran++; });
    TakeTrace();
    // Comes after Awake but before the first frame, so enable, Start and the later calls are all
    // still pending and none may follow.
    LifeCycleMgr::Instance()->Reset();
    for (int i = 0; i < 3; i++)
        StepFrame();
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(ran, 0);
    LifeCycleMgr::Instance()->AddUpdateTask([&] { ran++; });
    StepFrame();
    EXPECT_EQ(ran, 1);
}

TEST_F(LifeCycleMgrTest, ResetFromInsideAPassStopsThePass)
{
    int after = 0;
    auto* scheduler = LifeCycleMgr::Instance();
    // The first task empties the list while the pass is going through it. The second was already
    // registered but must not run any more.
    scheduler->AddUpdateTask([&] { scheduler->Reset(); });
    scheduler->AddUpdateTask([&] { after++; });
    StepFrame();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scheduler->UpdateItemCount(), 0u);
}

TEST_F(LifeCycleMgrTest, InitializeTwiceMakesOneScheduler)
{
    auto* first = LifeCycleMgr::Instance();
    LifeCycleMgr::Initialize();
    EXPECT_EQ(LifeCycleMgr::Instance(), first);
    // Inactive objects are searched too, so a hidden second scheduler would be counted.
    EXPECT_EQ(Engine::SceneObject::FindAll("LifeCycleMgr", Engine::Object::FindInactive::Include).size(), 1u);
    // A second scheduler component added by hand must give way: one frame later the first is still
    // the instance and the only one left.
    Engine::SceneObject::Create("other")->AddComponent<LifeCycleMgr>();
    StepFrame();
    EXPECT_EQ(LifeCycleMgr::Instance(), first);
    EXPECT_EQ(Engine::Object::FindObjectsOfType<LifeCycleMgr>(Engine::Object::FindInactive::Include).size(), 1u);
}

}
