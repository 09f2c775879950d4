// The game components as interpreted code sees them through Game.dll.

#include "game/global/color_prefab.h"
#include "game/char/character_helper.h"
#include "game/foot_in_main.h"
#include "game/global/develop_state_config.h"
#include "game/logic/animation_event_distributor.h"
#include "game/logic/raycast_2d_distributor.h"
#include "game/logic/trigger_distributor.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/process_state.h"
#include "game/logic/foot_sound.h"
#include "game/map/map_edge.h"
#include "platform/engine/scenes/scene.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/transform.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/sprite_animator.h"
#include "platform/render/sprite_renderer.h"
#include "tests/hotobjects/hot_fixture.h"

#include "platform/interp/memory_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using HotTest::FixtureDomain;

class GameFacesTest : public HotTest::HotObjectsTest { };

// Runs a static method of the C# class Faces in the fixture's domain and returns its text. A
// failed call or a result that is not text also comes back as a string, so the comparison in the
// test prints the reason.
std::string Call(std::string_view method, std::vector<Interp::Value> arguments = {})
{
    auto result = FixtureDomain().InvokeStatic("HotUpdateScripts.Faces", method, arguments);
    if (!result)
        return "error: " + result.GetError().FullText();
    auto const* text = result.Value().AsString();
    return text ? *text : "<not text>";
}

TEST_F(GameFacesTest, GlobalsAreReachedThroughTheirNewestInstance)
{
    // With no instance of either component, both methods answer "none" rather than failing.
    EXPECT_EQ(Call("ColorOf", { Interp::Value("red") }), "none");
    EXPECT_EQ(Call("FlipDebug"), "none");

    auto& object = *Engine::SceneObject::Create("Globals");
    auto* older = object.AddComponent<Game::Global::ColorPrefab>();
    older->values = { { "red", { 0.5f, 0, 0, 1 } } };
    auto* newer = Engine::SceneObject::Create("Later")->AddComponent<Game::Global::ColorPrefab>();
    // The name "red" is listed twice and the first entry wins, giving 1,0,0,1. A name not in the
    // list, such as "Red" with its other case, gives white.
    newer->values = { { "red", { 1, 0, 0, 1 } }, { "red", { 0, 1, 0, 1 } } };
    EXPECT_EQ(Call("ColorOf", { Interp::Value("red") }), "1,0,0,1");
    EXPECT_EQ(Call("ColorOf", { Interp::Value("Red") }), "1,1,1,1");

    auto* config = object.AddComponent<Game::Global::DevelopStateConfig>();
    // C# changes the native component itself, so isDebug reads true on this side as well.
    EXPECT_EQ(Call("FlipDebug"), "False>True editor False");
    EXPECT_TRUE(config->isDebug);

    // The older component still lists "red" as 0.5,0,0,1, but it does not become the instance
    // again, so the answer is "none".
    Engine::Object::DestroyImmediate(newer);
    EXPECT_EQ(Call("ColorOf", { Interp::Value("red") }), "none");
}


// The drawing side of the engine from C#: the frame rate the run loop keeps, a renderer's tint,
// the camera's conversions both ways (a size of 0 refused), the animator by name and trigger.
TEST_F(GameFacesTest, RenderingAndTheAnimatorAreReachedFromCSharp)
{
    // Does what Call does, but for the methods of the class EngineFaces.
    auto engine = [](std::string_view method, std::vector<Interp::Value> arguments) {
        auto result = FixtureDomain().InvokeStatic("HotUpdateScripts.EngineFaces", method, arguments);
        if (!result)
            return "error: " + result.GetError().FullText();
        auto const* text = result.Value().AsString();
        return text ? *text : std::string("<not text>");
    };
    struct Rate {
        int asked;
        char const* kept;
    } const rates[] = { { 30, "30" }, { 0, "-1" }, { 5000, "1000" } };
    for (auto const& rate : rates)
        EXPECT_EQ(engine("FrameRate", { Interp::Value(int32_t(rate.asked)) }), rate.kept) << rate.asked;

    auto* hero = Engine::SceneObject::Create("hero");
    auto* renderer = hero->AddComponent<Engine::SpriteRenderer>();
    EXPECT_EQ(engine("Tint", { Interp::Value(hero->GetId()) }), "0.25,0.5,1 True False");
    EXPECT_EQ(renderer->color, (Engine::Color { 0.25f, 0.5f, 1, 1 }));

    auto* eye = Engine::SceneObject::Create("eye");
    auto* camera = eye->AddComponent<Engine::Camera>();
    // The size is half the height of the view, so 720 pixels cover 10 units, or 72 pixels each.
    camera->orthographicSize = 5;
    eye->transform()->SetPosition({ 2, 1, -10 });
    Engine::UI::Screen::SetSize(1280, 720);
    // 72 pixels a unit: the screen's centre is the camera's position.
    EXPECT_EQ(engine("RoundTrip", { Interp::Value(eye->GetId()), Interp::Value(640.0f + 72), Interp::Value(360.0f - 36) }), "3,0.5 712,324 refused 5");

    Engine::Sprite frame;
    auto* animator = hero->AddComponent<Engine::SpriteAnimator>();
    Engine::SpriteAnimationClip walk;
    walk.name = "walk";
    walk.frames = { &frame };
    // Copied after the frames are set, so both clips show the same sprite and differ only in name.
    auto idle = walk;
    idle.name = "idle";
    animator->clips = { walk, idle };
    // The row reads: from walk, on the trigger "stop", go to idle.
    animator->transitions = { { "walk", "stop", "idle" } };
    EXPECT_EQ(engine("Animate", { Interp::Value(hero->GetId()), Interp::Value("play") }), "True walk");
    // An unknown name answers False and leaves the current clip playing.
    EXPECT_EQ(engine("Animate", { Interp::Value(hero->GetId()), Interp::Value("missing") }), "False walk");
    // Setting the trigger does not switch the clip at once, so the answer is still "walk". The
    // transition is taken in the next step, which is why one runs before the state is read again.
    EXPECT_EQ(engine("Animate", { Interp::Value(hero->GetId()), Interp::Value("trigger") }), "walk");
    Engine::Runtime::Step(0.02f);
    EXPECT_EQ(engine("Animate", { Interp::Value(hero->GetId()), Interp::Value("read") }), "idle 1 False");
}


TEST_F(GameFacesTest, FootstepsAndTheMapEdgeAreReachedFromCSharp)
{
    auto* steps = Engine::SceneObject::Create("steps")->AddComponent<Game::Logic::FootSound>();
    auto* foot = Engine::SceneObject::Create("foot");
    foot->transform()->SetPosition({ 1.5f, -2, 0 });
    auto* corner = Engine::SceneObject::Create("corner");
    auto* edge = Engine::SceneObject::Create("map")->AddComponent<Game::Map::MapEdge>();
    edge->leftTop = corner->transform();
    // The foot's transform and the map edge are passed by id. FootSound has no audio source here,
    // hence "silent", and rightDown was never set, hence "none". The step also moves the FootSound
    // object to the foot's position, which the next line checks natively.
    EXPECT_EQ(Call("StepAndEdges", { Interp::Value(foot->transform()->GetId()), Interp::Value(edge->GetId()) }), "1.5,-2 silent corner none");
    EXPECT_EQ(steps->transform()->position(), (Engine::Vector3 { 1.5f, -2, 0 }));
}


TEST_F(GameFacesTest, ACharactersPartsAndNamedSoundsAreReachedFromCSharp)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The animator is left unset on purpose: it is the False between the two Trues in the answers
    // below.
    auto* hero = Engine::SceneObject::Create("hero");
    auto* helper = hero->AddComponent<Game::Char::CharacterHelper>();
    helper->spriteRenderer = hero->AddComponent<Engine::SpriteRenderer>();
    helper->audioSource = hero->AddComponent<Audio::AudioSource>();
    Engine::AudioClip step;
    step.channels = 1;
    step.frequency = 22050;
    step.samples = 2205;
    step.data.assign(2205, 1000);
    helper->audioClips = { { "step", &step } };
    EXPECT_EQ(Call("Character", { Interp::Value(helper->GetId()), Interp::Value("step") }), "True False True 2205 samples set stopped");
    // The name differs only in case, so it is unknown, and asking for it clears the clip that the
    // call above had set.
    EXPECT_EQ(Call("Character", { Interp::Value(helper->GetId()), Interp::Value("Step") }), "True False True no clip cleared stopped");
    Velmor::ProcessState::ResetAll();
    Audio::AudioMixer::Shutdown();
    ::unsetenv("SDL_AUDIODRIVER");
}


TEST_F(GameFacesTest, AnimationRelaysAreCalledFromCSharp)
{
    auto* relay = Engine::SceneObject::Create("relay")->AddComponent<Game::Logic::AnimationEventDistributor>();
    int raised = 0;
    relay->animEvent.AddListener([&] { raised++; });
    auto* finish = Engine::SceneObject::Create("puff")->AddComponent<Game::FootInMain>();
    int finished = 0;
    finish->AnimationFinishEvent.AddListener([&] { finished++; });
    // "hidden" is the state of the puff object after its AnimationFinish was called from C#. Both
    // native listeners must have run exactly once by then.
    EXPECT_EQ(Call("Relay", { Interp::Value(relay->GetId()), Interp::Value(finish->GetId()) }), "hidden");
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(finished, 1);
}


TEST_F(GameFacesTest, TheTapDistributorsCameraIsSetFromCSharp)
{
    auto* taps = Engine::SceneObject::Create("taps")->AddComponent<Game::Logic::Raycast2DDistributor>();
    auto* camera = Engine::SceneObject::Create("eye")->AddComponent<Engine::Camera>();
    // Only the camera's id is passed, so the C# side has to find the distributor by itself. The
    // text shows the camera before and after it was set.
    EXPECT_EQ(Call("Taps", { Interp::Value(camera->GetId()) }), "no camera > camera False 0");
    EXPECT_EQ(taps->currentCamera.Get(), camera);
}


// The distributors' events reach C# listeners: a tap raises the world point, then the object hit
// (a one-pixel drag nothing); a body crossing the trigger zone enters, stays and exits in the fixed
// steps where that happened; the animation relays raise before they go on. A listener that is a
// method of a destroyed hot component is dropped, and a destroyed component's entry goes.
TEST_F(GameFacesTest, DistributorEventsReachCSharpListeners)
{
    using Engine::UI::InputEvent;
    Engine::UI::Input::Reset();
    // Without gravity the ball stays where it is put, so it enters and leaves the zone only when
    // the test moves it.
    Physics::Physics2D::SetGravity({ 0, 0 });
    auto* taps = Engine::SceneObject::Create("taps")->AddComponent<Game::Logic::Raycast2DDistributor>();
    taps->currentCamera = Engine::SceneObject::Create("eye")->AddComponent<Engine::Camera>();
    auto* front = Engine::SceneObject::Create("front");
    front->AddComponent<Physics::BoxCollider2D>()->SetSize({ 1, 1 });
    auto* zoneObject = Engine::SceneObject::Create("zone");
    // Ten units to the right is outside the view, whose half width is 640 / 72, about 8.9 units,
    // so no tap in the table can hit the zone.
    zoneObject->transform()->SetPosition({ 10, 0, 0 });
    zoneObject->AddComponent<Physics::BoxCollider2D>()->SetIsTrigger(true);
    auto* zone = zoneObject->AddComponent<Game::Logic::TriggerDistributor>();
    auto* relay = Engine::SceneObject::Create("relay")->AddComponent<Game::Logic::AnimationEventDistributor>();
    auto* finish = Engine::SceneObject::Create("puff")->AddComponent<Game::FootInMain>();
    // The order matters: taps, zone, relay, finish is how Subscribe receives them here and in the
    // test below.
    std::vector<Interp::Value> parts { Interp::Value(taps->GetId()), Interp::Value(zone->GetId()), Interp::Value(relay->GetId()), Interp::Value(finish->GetId()) };
    auto subscribed = FixtureDomain().InvokeStatic("HotUpdateScripts.Relays", "Subscribe", parts);
    ASSERT_TRUE(subscribed) << subscribed.GetError().FullText();

    // Sends one pointer event and runs a frame for it, so that the move, the press and the release
    // are each handled in a frame of their own.
    auto pointer = [](InputEvent::Type type, Engine::Vector2 at) {
        InputEvent event;
        event.type = type;
        event.position = at;
        Engine::UI::Input::Enqueue(event);
        HotTest::StepFrame();
    };
    struct Tap {
        Engine::Vector2 down, up;
        // The trace gives points in hundredths of a unit. A tap at 100,100 is (100 - 640) / 72 =
        // -7.5 and (100 - 360) / 72 = -3.61 units from the centre, written -750,-361, which misses
        // the box of one unit at the origin.
        char const* trace;
    } const tapRows[] = { { { 640, 360 }, { 640, 360 }, "point 0,0;hit front" }, { { 100, 100 }, { 100, 100 }, "point -750,-361" }, { { 640, 360 }, { 641, 360 }, "" } };
    for (auto const& row : tapRows) {
        pointer(InputEvent::Type::PointerMove, row.down);
        pointer(InputEvent::Type::PointerDown, row.down);
        pointer(InputEvent::Type::PointerMove, row.up);
        pointer(InputEvent::Type::PointerUp, row.up);
        EXPECT_EQ(HotTest::TakeTrace(), row.trace);
    }

    auto* ball = Engine::SceneObject::Create("ball");
    ball->transform()->SetPosition({ 10, 0, 0 });
    ball->AddComponent<Physics::Rigidbody2D>();
    ball->AddComponent<Physics::CircleCollider2D>()->SetRadius(0.1f);
    // The ball was placed inside the zone before its first step, so that step reports the entry
    // and the next one the stay.
    HotTest::StepFrame();
    EXPECT_EQ(HotTest::TakeTrace(), "enter ball");
    HotTest::StepFrame();
    EXPECT_EQ(HotTest::TakeTrace(), "stay ball");
    // Two steps run before the trace is read, and it must hold the exit alone: no further stay is
    // reported once the ball has been moved away.
    ball->transform()->SetPosition({ 20, 0, 0 });
    HotTest::StepFrame();
    HotTest::StepFrame();
    EXPECT_EQ(HotTest::TakeTrace(), "exit ball");

    auto* listener = Engine::SceneObject::Create("listener");
    HotTest::AddHot(*listener, "AnimListener");
    relay->Excute();
    finish->AnimationFinish();
    EXPECT_EQ(HotTest::TakeTrace(), "anim;heard by listener;finished");
    EXPECT_FALSE(finish->gameObject()->activeSelf());
    Engine::Object::DestroyImmediate(listener);
    // Started after the listener is destroyed, to show that its method is dropped from the event
    // without a line in the log.
    Engine::LogCapture log;
    relay->Excute();
    EXPECT_EQ(HotTest::TakeTrace(), "anim");
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // line, so front() is valid.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    // Gives -1 when the call fails or its result is not a number, which can match neither expected
    // count.
    auto entries = [] {
        auto count = FixtureDomain().InvokeStatic("HotUpdateScripts.Relays", "Entries", std::vector<Interp::Value> {});
        return count ? count.Value().AsNumber<int32_t>().value_or(-1) : -1;
    };
    // One entry for each of the four components passed to Subscribe, although some of them have
    // several events.
    EXPECT_EQ(entries(), 4);
    // The relay's raise comes before the count is read again, and by then the zone's entry is
    // gone, leaving 3.
    Engine::Object::DestroyImmediate(zoneObject);
    relay->Excute();
    EXPECT_EQ(HotTest::TakeTrace(), "anim");
    EXPECT_EQ(entries(), 3);
}


// Hooks of an unloaded domain come off the events of the widgets that outlive it (after the next raise
// of one of them, or when a domain hooks again), so the old code's listeners do not stay behind.
TEST_F(GameFacesTest, HooksOfAnUnloadedDomainComeOffTheirEvents)
{
    auto* taps = Engine::SceneObject::Create("taps")->AddComponent<Game::Logic::Raycast2DDistributor>();
    auto* zone = Engine::SceneObject::Create("zone")->AddComponent<Game::Logic::TriggerDistributor>();
    auto* relay = Engine::SceneObject::Create("relay")->AddComponent<Game::Logic::AnimationEventDistributor>();
    auto* finish = Engine::SceneObject::Create("puff")->AddComponent<Game::FootInMain>();
    std::vector<Interp::Value> parts { Interp::Value(taps->GetId()), Interp::Value(zone->GetId()), Interp::Value(relay->GetId()), Interp::Value(finish->GetId()) };
    Interp::Domain& first = FixtureDomain();
    // Reads the trace of one given domain, because two are loaded at once here. It relies on the
    // call succeeding and returning text.
    auto take = [](Interp::Domain& domain) { return *domain.InvokeStatic("HotUpdateScripts.Trace", "Take")->AsString(); };
    // Listener counts of the six events Subscribe hooks, in a fixed order, so one comparison
    // covers them all.
    auto counts = [&] {
        return std::vector<size_t> { relay->animEvent.GetListenerCount(), finish->AnimationFinishEvent.GetListenerCount(), taps->raycastEvent.GetListenerCount(),
            taps->raycastWithWorldPoint.GetListenerCount(), zone->onTriggerEnter2DEvent.GetListenerCount(), zone->onTriggerExit2DEvent.GetListenerCount() };
    };
    ASSERT_TRUE(first.InvokeStatic("HotUpdateScripts.Relays", "Subscribe", parts));

    // The domain a reload makes hooks the same widgets; the two stay hooked while both are loaded.
    auto next = Interp::Domain::Create();
    ASSERT_TRUE(next);
    std::ifstream file(std::filesystem::path(VELMOR_HOTOBJECTS_FIXTURES) / VELMOR_HOT_FIXTURE_NAME ".dll", std::ios::binary);
    // The empty braces stand for the end-of-stream iterator, so the whole assembly is read as
    // bytes.
    auto code = Interp::MemoryStream::FromBytes(std::vector<uint8_t> { std::istreambuf_iterator<char>(file), {} });
    ASSERT_TRUE(next.Value()->LoadAssembly(code));
    ASSERT_TRUE(next.Value()->InvokeStatic("HotUpdateScripts.Relays", "Subscribe", parts));
    // Round brackets make six elements of value 2, one hook per domain on each event; braces would
    // make the two elements 6 and 2.
    EXPECT_EQ(counts(), std::vector<size_t>(6, 2));
    take(first);

    // The first domain is made current before the other is unloaded, so the domain that goes is
    // not the one in use.
    first.MakeCurrent();
    ASSERT_TRUE(Interp::Domain::Unload(*next.Value()));
    relay->Excute();
    EXPECT_EQ(take(first), "anim");
    HotTest::StepFrame();
    // Only the relay's event was raised, yet all six are back to one listener: that raise and the
    // frame after it clear the unloaded domain's hooks from the other events too.
    EXPECT_EQ(counts(), std::vector<size_t>(6, 1));
    // A second raise shows that the clearing left the first domain's own hook in place and
    // working.
    relay->Excute();
    EXPECT_EQ(take(first), "anim");
}

}
