/*
 * Pins down when and in what order the engine calls script callbacks. Recorder appends
 * "name:callback" entries to the shared journal; a test usually calls Take to drop the set-up
 * entries, acts or steps a frame, and compares what Take returns next. Frames mostly advance
 * through Runtime::Step with a chosen delta, which keeps results independent of the clock; only
 * the quit test runs in real time. Further small scripts destroy themselves, throw or count fixed
 * steps, to cover destruction, errors and time, and the last test covers the hierarchy depth
 * limit.
 */
#include "tests/platform/engine/engine_fixture.h"

#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/application.h"
#include "platform/engine/lifecycle/time.h"

#include <functional>

namespace {

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Take;

// Journals its callbacks under the name of its object. All recorders share one journal, so the
// order between objects shows as well as the order within one.
struct Recorder : ScriptComponent {
    // Lets a case act in the middle of a frame; left empty, it does nothing.
    std::function<void(Recorder&)> onUpdate;
    void Note(char const* what) { Journal().push_back(gameObject()->name + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("Fixed"); }
    void Update() override
    {
        // Noted before the hook runs, so whatever the hook causes appears after this entry, as in
        // "m:Update n:Awake".
        Note("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { Note("Late"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnNotification(std::string_view notification, NotificationArgs const&) override { Journal().push_back(gameObject()->name + ":" + std::string(notification)); }
};

using LifecycleTest = EngineTest::Fixture;

// Each case sets something up (journal of the set-up first), then steps frames of 0.02 s (one fixed
// step each), running an action before each frame, and compares the journal of every frame.
TEST_F(LifecycleTest, CallbackOrderOverFrames)
{
    struct Case {
        char const* name;
        std::function<void()> setUp;
        char const* afterSetUp;
        // Each pair holds an action to run before the frame, or an empty function for none, and
        // the journal expected from action and frame together.
        std::vector<std::pair<std::function<void()>, char const*>> frames;
    };
    // Serves the cases whose object is active; those after an inactive one use FindAll with
    // FindInactive::Include.
    auto find = [](char const* name) { return SceneObject::Find(name); };
    std::vector<Case> cases = {
        { "created active",
            [] { SceneObject::Create("a")->AddComponent<Recorder>(); },
            "a:Awake a:OnEnable",
            { { {}, "a:Start a:Fixed a:Update a:Late" }, { {}, "a:Fixed a:Update a:Late" } } },
        { "created inactive, activated later",
            [] {
                auto* object = SceneObject::Create("b");
                // Deactivated before the component is added, so even Awake is held back and the
                // set-up journal stays empty.
                object->SetActive(false);
                object->AddComponent<Recorder>();
            },
            "",
            { { {}, "" },
                { [] { SceneObject::FindAll("b", Object::FindInactive::Include)[0]->SetActive(true); }, "b:Awake b:OnEnable b:Start b:Fixed b:Update b:Late" } } },
        { "created disabled, enabled later",
            [] {
                auto* object = SceneObject::Create("c");
                // Disabled before the component is added, the way a scene stores it, needs the
                // object inactive while adding; here the script is disabled right after Awake.
                object->AddComponent<Recorder>()->SetEnabled(false);
            },
            "c:Awake c:OnEnable c:OnDisable",
            { { {}, "" }, { [&] { find("c")->GetComponent<Recorder>()->SetEnabled(true); }, "c:OnEnable c:Start c:Fixed c:Update c:Late" } } },
        { "inactive child of an active parent, parent deactivated and reactivated",
            [] {
                // The parent is deactivated before the first step, so neither script has started
                // yet. On reactivation both get OnEnable before either gets Start, and Awake does
                // not come again.
                auto* parent = SceneObject::Create("p");
                parent->AddComponent<Recorder>();
                auto* child = SceneObject::Create("k", parent->transform());
                child->AddComponent<Recorder>();
            },
            "p:Awake p:OnEnable k:Awake k:OnEnable",
            { { [&] { find("p")->SetActive(false); }, "p:OnDisable k:OnDisable" },
                { [] { SceneObject::FindAll("p", Object::FindInactive::Include)[0]->SetActive(true); }, "p:OnEnable k:OnEnable p:Start k:Start p:Fixed k:Fixed p:Update k:Update p:Late k:Late" } } },
        { "created during a frame starts the next frame",
            [] {
                SceneObject::Create("m")->AddComponent<Recorder>()->onUpdate = [](Recorder& self) {
                    // Without this condition a new "n" would appear in every frame. The child
                    // awakes at once, inside the parent's Update, but has no LateUpdate in that
                    // frame and gets Start at the beginning of the next.
                    if (Time::frameCount() == 1)
                        SceneObject::Create("n", self.transform())->AddComponent<Recorder>();
                };
            },
            "m:Awake m:OnEnable",
            { { {}, "m:Start m:Fixed m:Update n:Awake n:OnEnable m:Late" },
                { {}, "n:Start m:Fixed n:Fixed m:Update n:Update m:Late n:Late" } } },
        { "one destroyed before its start, another enabled frames later still starts",
            [] {
                // "d" is destroyed before any frame has run, so it sees OnDisable and OnDestroy
                // but no Start. "e" shows that a pending Start is not lost while a script stays
                // disabled.
                SceneObject::Create("d")->AddComponent<Recorder>();
                SceneObject::Create("e")->AddComponent<Recorder>()->SetEnabled(false);
            },
            "d:Awake d:OnEnable e:Awake e:OnEnable e:OnDisable",
            { { [&] { Object::DestroyImmediate(find("d")); }, "d:OnDisable d:OnDestroy" },
                { {}, "" },
                { [&] { find("e")->GetComponent<Recorder>()->SetEnabled(true); }, "e:OnEnable e:Start e:Fixed e:Update e:Late" } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture resets the engine once per test, not per case, so each case needs its own
        // reset for frame counts and objects to begin afresh. Take then discards anything left in
        // the journal.
        Runtime::Reset();
        Take();
        c.setUp();
        EXPECT_EQ(Take(), c.afterSetUp);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            if (c.frames[i].first)
                c.frames[i].first();
            Runtime::Step(0.02f);
            EXPECT_EQ(Take(), c.frames[i].second);
        }
    }
}

TEST_F(LifecycleTest, ComponentAddedToInactiveObjectWaitsForActivation)
{
    auto* object = SceneObject::Create("w");
    object->SetActive(false);
    auto* recorder = object->AddComponent<Recorder>();
    // Awake follows the activity of the object alone, while OnEnable and Start also need the
    // script enabled. Disabling it before activation separates the two.
    recorder->SetEnabled(false);
    object->SetActive(true);
    EXPECT_EQ(Take(), "w:Awake"); // disabled: Awake, no OnEnable, no Start
    Runtime::Step(0.02f);
    EXPECT_EQ(Take(), "");
    EXPECT_FALSE(recorder->started());
}

TEST_F(LifecycleTest, DestructionAtEndOfFrameVersusImmediate)
{
    auto* parent = SceneObject::Create("p");
    parent->AddComponent<Recorder>();
    auto* child = SceneObject::Create("k", parent->transform());
    // A Ref turns false once its target is destroyed, so it can still be tested after the
    // destruction, when a raw pointer would dangle.
    Ref<Recorder> childScript = child->AddComponent<Recorder>();
    Ref<SceneObject> parentRef = parent;
    // Gets Start out of the way, so the journal below holds only recurring callbacks and the
    // destruction.
    Runtime::Step(0.02f);
    Take();

    // Destroy only schedules. Both objects still run the whole next frame; then OnDisable reaches
    // parent and child before OnDestroy reaches either, parent first each time.
    Object::Destroy(parent);
    EXPECT_TRUE(parentRef); // still there until the end of the frame
    Runtime::Step(0.02f);
    EXPECT_EQ(Take(), "p:Fixed k:Fixed p:Update k:Update p:Late k:Late p:OnDisable k:OnDisable p:OnDestroy k:OnDestroy");
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childScript);

    auto* other = SceneObject::Create("o");
    Ref<Recorder> script = other->AddComponent<Recorder>();
    Take();
    // Destroying a script immediately takes only that script; its object and transform remain.
    Object::DestroyImmediate(script.Get());
    EXPECT_EQ(Take(), "o:OnDisable o:OnDestroy");
    EXPECT_FALSE(script);
    EXPECT_NE(other->transform(), nullptr);
    Object::DestroyImmediate(other);
    // Zero objects here also proves that the child went with its parent earlier.
    EXPECT_EQ(Object::FindObjectsOfType<SceneObject>().size(), 0u);
}

struct SelfDestroyer : ScriptComponent {
    enum class What { Component, Object } what = What::Component;
    // Static because AddComponent runs Awake before it returns, so there is no instance to
    // configure beforehand. Set it before each AddComponent.
    static inline What next = What::Component;
    void Awake() override
    {
        if (next == What::Component)
            Object::DestroyImmediate(this);
        else
            Object::DestroyImmediate(gameObject());
    }
};

TEST_F(LifecycleTest, AddComponentWhoseAwakeDestroysItReturnsNone)
{
    for (auto what : { SelfDestroyer::What::Component, SelfDestroyer::What::Object }) {
        SelfDestroyer::next = what;
        // Held by Ref because Awake may destroy the object as well, and the checks below must be
        // able to ask whether it survived.
        Ref<SceneObject> object(SceneObject::Create("d"));
        EXPECT_EQ(object->AddComponent<SelfDestroyer>(), nullptr);
        EXPECT_EQ(object.IsNone(), what == SelfDestroyer::What::Object);
        if (object)
            Object::DestroyImmediate(object.Get());
    }
}

TEST_F(LifecycleTest, DelayedDestructionUsesScaledTime)
{
    Ref<SceneObject> object = SceneObject::Create("d");
    Object::Destroy(object.Get(), 0.5f);
    std::vector<bool> alive;
    for (int i = 0; i < 4; ++i) {
        Runtime::Step(0.2f);
        alive.push_back(bool(object));
    }
    // The time after each step is 0.2, 0.4, 0.6 and 0.8, so the third step is the first to pass
    // the delay of 0.5.
    EXPECT_EQ(alive, (std::vector<bool> { true, true, false, false })); // time 0.6 >= 0.5
}

TEST_F(LifecycleTest, TransformCannotBeDestroyedAlone)
{
    LogCapture log;
    auto* object = SceneObject::Create("t");
    // The refusal is a log entry rather than an exception, and the object keeps its transform.
    Object::DestroyImmediate(object->transform());
    EXPECT_NE(object->transform(), nullptr);
    EXPECT_TRUE(log.Contains("Destroying the transform component is not allowed."));
}

struct Thrower : ScriptComponent {
    void Update() override { throw std::runtime_error("bad update"); }
};

TEST_F(LifecycleTest, ExceptionInCallbackIsLoggedAndFrameGoesOn)
{
    LogCapture log;
    // The throwing object is created first, so the full journal of "y" shows that its exception
    // did not cut the frame short for later objects.
    SceneObject::Create("x")->AddComponent<Thrower>();
    SceneObject::Create("y")->AddComponent<Recorder>();
    Take();
    Runtime::Step(0.02f);
    EXPECT_EQ(Take(), "y:Start y:Fixed y:Update y:Late");
    ASSERT_EQ(log.Lines(LogType::Exception).size(), 1u);
    EXPECT_EQ(log.Entries()[0].exception->typeName, "std::runtime_error");
    EXPECT_EQ(log.Entries()[0].exception->message, "bad update");
}

struct FixedCounter : ScriptComponent {
    int steps = 0;
    float seenDelta = 0;
    void FixedUpdate() override
    {
        ++steps;
        // During a fixed step deltaTime reports the step length, 0.02, whatever the length of the
        // frame.
        seenDelta = Time::deltaTime();
    }
};

TEST_F(LifecycleTest, FixedStepsPerFrame)
{
    struct Case {
        float delta;
        std::vector<int> steps;
    };
    // Time that does not fill a step of 0.02 s carries over. At 0.05 the first frame runs 2 steps
    // and keeps 0.01, so the second has 0.06 and runs 3. A frame of 1 s is cut to about 0.3333: 16
    // steps leave 0.0133, and the next frame's 0.3467 gives 17.
    std::vector<Case> cases = {
        { 0.02f, { 1, 1, 1 } },
        { 0.01f, { 0, 1, 0, 1 } },
        { 0.05f, { 2, 3, 2, 3 } },
        { 0.0f, { 0, 0 } },
        { 1.0f, { 16, 17 } }, // a long frame counts as a third of a second
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.delta);
        Runtime::Reset();
        auto* counter = SceneObject::Create("f")->AddComponent<FixedCounter>();
        std::vector<int> steps;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // The counter only grows, so the steps of one frame are the difference across it.
            int before = counter->steps;
            Runtime::Step(c.delta);
            steps.push_back(counter->steps - before);
        }
        EXPECT_EQ(steps, c.steps);
        // With a delta of 0 no fixed step ever runs, and seenDelta would still be its initial 0.
        if (counter->steps > 0) {
            EXPECT_FLOAT_EQ(counter->seenDelta, 0.02f);
        }
    }
}

TEST_F(LifecycleTest, TimeScaleZeroPausesScaledTimeAndFixedSteps)
{
    auto* counter = SceneObject::Create("f")->AddComponent<FixedCounter>();
    Runtime::Step(0.1f);
    Time::SetTimeScale(0);
    Runtime::Step(0.1f);
    Runtime::Step(0.1f);
    // 0.1 s gives 5 steps of 0.02 in the first frame, and the two paused frames add none. Scaled
    // time stands still at 0.1, while unscaled time and the frame count go on.
    EXPECT_EQ(counter->steps, 5);
    EXPECT_FLOAT_EQ(Time::time(), 0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.3f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_EQ(Time::frameCount(), 3);
    // At double speed 0.1 s of real time counts as 0.2: 10 more steps make 15, and scaled time
    // moves from 0.1 to 0.3.
    Time::SetTimeScale(2);
    Runtime::Step(0.1f);
    EXPECT_EQ(counter->steps, 15);
    EXPECT_FLOAT_EQ(Time::time(), 0.3f);
}

}

namespace {

TEST_F(LifecycleTest, QuitSequence)
{
    SceneObject::Create("q")->AddComponent<Recorder>();
    auto* sleeping = SceneObject::Create("s");
    sleeping->AddComponent<Recorder>();
    // Deactivated after it has awoken, so on quitting it receives OnDestroy but neither
    // OnApplicationQuit nor a second OnDisable.
    sleeping->SetActive(false);
    auto connection = Application::quitting().Subscribe([] { Journal().push_back("quitting"); });
    Runtime::Step(0.02f);
    Take();
    // Only requests the stop; the quit callbacks run inside RunRealTime below.
    Application::Quit();
    EXPECT_EQ(Runtime::RunRealTime({}, 1000), Runtime::StopReason::Quit);
    // One real-time frame runs first; then the quit sequence.
    auto journal = Take();
    // Only the end is compared, since the number of fixed steps in a real-time frame can vary with
    // the time elapsed.
    EXPECT_TRUE(journal.ends_with("q:Late q:OnApplicationQuit quitting q:OnDisable q:OnDestroy s:OnDestroy")) << journal;
    // Inactive objects are included, otherwise a surviving "s" would go unnoticed.
    EXPECT_EQ(Object::FindObjectsOfType<SceneObject>(Object::FindInactive::Include).size(), 0u);
}

}

// Hierarchy walks recurse once per level: a chain cannot grow past SceneObject::kMaxDepth, neither
// by creating children nor by re-parenting, and the refusal names the object.
TEST_F(LifecycleTest, ParentChainsStopAtTheDepthCap)
{
    LogCapture log;
    // Index and name differ by one: chain[0] is "o1" and chain[999] is "o1000", the deepest object
    // allowed.
    std::vector<SceneObject*> chain { SceneObject::Create("o1") };
    // The last pass goes one level too far on purpose. Create still returns an object then, but as
    // a root.
    for (size_t i = 2; i <= SceneObject::kMaxDepth + 1; i++)
        chain.push_back(SceneObject::Create("o" + std::to_string(i), chain.back()->transform()));
    EXPECT_EQ(chain[SceneObject::kMaxDepth - 1]->transform()->parent(), chain[SceneObject::kMaxDepth - 2]->transform());
    EXPECT_EQ(chain[SceneObject::kMaxDepth]->transform()->parent(), nullptr);
    auto errors = log.Lines(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'o1001' would lie deeper than 1000 parents under 'o1000'; it becomes a root instead");

    // A root with a child of its own fits under the 998th object, not under the 999th.
    auto* top = SceneObject::Create("top");
    SceneObject::Create("below", top->transform());
    // The whole moved subtree counts, not just its top. Under "o998", "top" is at level 999 and
    // "below" at 1000, which fits; under "o999", "below" would be at 1001. The refused move leaves
    // the earlier parent in place.
    top->transform()->SetParent(chain[997]->transform());
    EXPECT_EQ(top->transform()->parent(), chain[997]->transform());
    top->transform()->SetParent(chain[998]->transform());
    EXPECT_EQ(top->transform()->parent(), chain[997]->transform());
    errors = log.Lines(LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "SetParent: 'top' would lie deeper than 1000 parents under 'o999'");

    // A frame and a destruction from the root must both get through a chain of the full permitted
    // depth, since these walks recurse once per level.
    Runtime::Step(0.02f);
    Object::DestroyImmediate(chain[0]);
}
