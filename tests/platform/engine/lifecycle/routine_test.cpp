/*
 * Steps frames by hand and checks in which frame, and where within it, coroutines and delayed
 * notifications run. The components and routines append words to the shared journal; Take returns
 * these words joined by spaces and empties it, so an expectation covers just what was written
 * since the Take before. The tables reset the runtime for each row, which restarts the frame count
 * that some of the words carry.
 */
#include "tests/platform/engine/engine_fixture.h"

#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/lifecycle/time.h"

#include <functional>

namespace {

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Take;

// Writes a word on either side of the point where a waiting routine resumes, so the position of
// the routine's own word shows its place in the frame.
struct Host : ScriptComponent {
    void Update() override { Journal().push_back("Update"); }
    void LateUpdate() override { Journal().push_back("Late"); }
};

void Note(std::string what)
{
    Journal().push_back(std::move(what));
}

Routine Frames()
{
    Note("r0");
    co_await WaitForNextFrame {};
    Note("r1");
    co_await WaitForNextFrame {};
    Note("r2");
}

// The frame number in the word tells when the wait ended. With 0.2 s frames the time is 0.2, 0.4,
// then 0.6, so 0.5 s is first passed in frame 3 and the word is "s3".
Routine Seconds()
{
    co_await WaitForSeconds { 0.5f };
    Note("s" + std::to_string(Time::frameCount()));
}

// The second wait begins at the end of frame 1 and must not be met by that same end, so the words
// are "eof1" and "eof2".
Routine EndOfFrame()
{
    co_await WaitForEndOfFrame {};
    Note("eof" + std::to_string(Time::frameCount()));
    co_await WaitForEndOfFrame {};
    Note("eof" + std::to_string(Time::frameCount()));
}

// Has no end of its own, so a "tick" in the journal shows that nothing has stopped it yet.
Routine Forever()
{
    for (;;) {
        Note("tick");
        co_await WaitForNextFrame {};
    }
}

Routine Inner()
{
    Note("inner0");
    co_await WaitForNextFrame {};
    Note("inner1");
}

// Goes on one frame after the inner routine has ended: "inner1" is written in frame 1, "outer" in
// frame 2.
Routine Outer(ScriptComponent* host)
{
    co_await host->StartCoroutine(Inner());
    Note("outer");
}

// Throws after a wait, so that the error arises inside a stepped frame and not in the
// StartCoroutine call.
Routine Failing()
{
    co_await WaitForNextFrame {};
    throw std::runtime_error("routine failed");
}

using RoutineTest = EngineTest::Fixture;

// Each routine starts before frame 1 (at time 0) on a started host; frames are 0.2 s long.
TEST_F(RoutineTest, WaitsResumeAtTheirPlaceInTheFrame)
{
    struct Case {
        char const* name;
        std::function<Routine(ScriptComponent*)> routine;
        std::vector<char const*> frames; // journal at start, then per frame
    };
    std::vector<Case> cases = {
        { "next frame, after Update, before LateUpdate", [](ScriptComponent*) { return Frames(); }, { "r0", "Update r1 Late", "Update r2 Late", "Update Late" } },
        { "seconds of scaled time", [](ScriptComponent*) { return Seconds(); }, { "", "Update Late", "Update Late", "Update s3 Late" } },
        { "end of frame", [](ScriptComponent*) { return EndOfFrame(); }, { "", "Update Late eof1", "Update Late eof2", "Update Late" } },
        { "waiting for another routine", [](ScriptComponent* host) { return Outer(host); }, { "inner0", "Update inner1 Late", "Update outer Late" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a reset the frame count would run on from the row before, and words such as "s3"
        // or "eof1" would not match.
        Runtime::Reset();
        auto* host = SceneObject::Create("h")->AddComponent<Host>();
        Take();
        host->StartCoroutine(c.routine(host));
        // StartCoroutine runs the routine up to its first wait, so "r0" is there before any frame
        // is stepped.
        EXPECT_EQ(Take(), c.frames[0]);
        for (size_t i = 1; i < c.frames.size(); ++i) {
            Runtime::Step(0.2f);
            EXPECT_EQ(Take(), c.frames[i]) << "frame " << i;
        }
    }
}

TEST_F(RoutineTest, StoppedByStopDeactivationAndDestructionButNotByDisabling)
{
    struct Case {
        char const* name;
        std::function<void(Host&, Coroutine)> stop;
        char const* twoFramesAfter;
    };
    // Deactivating or destroying silences Update and LateUpdate as well, hence the empty strings.
    // Disabling silences those two but leaves the routine ticking.
    std::vector<Case> cases = {
        { "StopCoroutine", [](Host& host, Coroutine c) { host.StopCoroutine(c); }, "Update Late Update Late" },
        { "StopAllCoroutines", [](Host& host, Coroutine) { host.StopAllCoroutines(); }, "Update Late Update Late" },
        { "object deactivated", [](Host& host, Coroutine) { host.gameObject()->SetActive(false); }, "" },
        { "component destroyed", [](Host& host, Coroutine) { Object::DestroyImmediate(&host); }, "" },
        { "component disabled: goes on", [](Host& host, Coroutine) { host.SetEnabled(false); }, "tick tick" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        auto* object = SceneObject::Create("h");
        auto* host = object->AddComponent<Host>();
        Coroutine running = host->StartCoroutine(Forever());
        Runtime::Step(0.02f);
        // Drops the ticks written at the start and in the first frame, so that any tick found
        // later comes from after the stop.
        Take();
        c.stop(*host, running);
        Runtime::Step(0.02f);
        Runtime::Step(0.02f);
        EXPECT_EQ(Take(), c.twoFramesAfter);
    }
}

TEST_F(RoutineTest, NotStartedOnInactiveObjectAndErrorsAreLogged)
{
    LogCapture log;
    auto* object = SceneObject::Create("sleeping");
    auto* host = object->AddComponent<Host>();
    object->SetActive(false);
    // The refusal shows twice: the returned handle tests false, and the log names the object.
    EXPECT_FALSE(host->StartCoroutine(Forever()));
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the the game object 'sleeping' is inactive!"));
    object->SetActive(true);
    host->StartCoroutine(Failing());
    // The step returns normally although the routine throws in it; the exception ends up as one
    // log entry.
    Runtime::Step(0.02f);
    ASSERT_EQ(log.Lines(LogType::Exception).size(), 1u);
    EXPECT_NE(log.Lines(LogType::Exception)[0].find("routine failed"), std::string::npos);
}

TEST_F(RoutineTest, ScaledWaitHeldWhileTimeScaleIsZero)
{
    auto* host = SceneObject::Create("h")->AddComponent<Host>();
    host->StartCoroutine(Seconds());
    // The wait has already begun at time 0, so this shows that a running wait is held too. The
    // five frames still count, and three more are needed to pass 0.5 s, which gives "s8".
    Time::SetTimeScale(0);
    for (int i = 0; i < 5; ++i)
        Runtime::Step(0.2f);
    EXPECT_EQ(Take(), "Update Late Update Late Update Late Update Late Update Late");
    Time::SetTimeScale(1);
    Runtime::Step(0.2f);
    Runtime::Step(0.2f);
    Runtime::Step(0.2f);
    EXPECT_EQ(Take(), "Update Late Update Late Update s8 Late");
}

struct Invoked : ScriptComponent {
    void OnNotification(std::string_view notification, NotificationArgs const&) override
    {
        Journal().push_back(std::string(notification) + "@" + std::to_string(Time::frameCount()));
    }
};

TEST_F(RoutineTest, InvokeDeliversTheNamedNotificationLater)
{
    auto* target = SceneObject::Create("i")->AddComponent<Invoked>();
    target->Invoke("Once", 0.3f);
    // Due at 0.2, 0.6 and 1.0 s, which are frames 1, 3 and 5. "Once", due at 0.3 s, falls between
    // frames and comes with the next one, frame 2 at 0.4 s.
    target->InvokeRepeating("Again", 0.2f, 0.4f);
    target->Invoke("Cancelled", 0.2f);
    target->CancelInvoke("Cancelled");
    EXPECT_TRUE(target->IsInvoking("Once"));
    EXPECT_FALSE(target->IsInvoking("Cancelled"));
    for (int i = 0; i < 6; ++i)
        Runtime::Step(0.2f);
    EXPECT_EQ(Take(), "Again@1 Once@2 Again@3 Again@5");
    // A single call is no longer pending once delivered. The repeating one stays pending until
    // CancelInvoke without a name clears it.
    EXPECT_FALSE(target->IsInvoking("Once"));
    target->CancelInvoke();
    EXPECT_FALSE(target->IsInvoking());
}

}
