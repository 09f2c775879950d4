/*
 * Drives two components that turn engine input into events: one casts taps into the 2D world, the
 * other passes on trigger contacts. Each test records the events as strings in the order they
 * arrive and compares the list, so order and number matter as much as content.
 */
#include "game/logic/raycast_2d_distributor.h"
#include "game/logic/trigger_distributor.h"

#include "platform/core/process_state.h"
#include "platform/engine/lifecycle/fixed_step_systems.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/ui/input.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"

#include <gtest/gtest.h>

namespace {

using Engine::UI::Input;
using Engine::UI::InputEvent;
using Game::Logic::Raycast2DDistributor;

class Raycast2DDistributorTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        Input::Reset();
        auto* cameraObject = Engine::SceneObject::Create("camera");
        auto* camera = cameraObject->AddComponent<Engine::Camera>();
        distributor = Engine::SceneObject::Create("taps")->AddComponent<Raycast2DDistributor>();
        distributor->currentCamera = camera;
        // The world point is noted in rounded hundredths of a unit, which keeps float noise out of
        // the comparison.
        distributor->raycastWithWorldPoint.AddListener([this](Engine::Vector3 p) { seen.push_back("point " + std::to_string(int(std::round(p.x * 100))) + "," + std::to_string(int(std::round(p.y * 100)))); });
        distributor->raycastEvent.AddListener([this](Engine::SceneObject* o) { seen.push_back("hit " + o->name); });
    }
    void TearDown() override
    {
        Input::Reset();
        Velmor::ProcessState::ResetAll();
    }

    // Queues a single event and runs a frame at once, so press and release are handled in separate
    // frames.
    static void Pointer(InputEvent::Type type, Engine::Vector2 at)
    {
        InputEvent event;
        event.type = type;
        event.position = at;
        Input::Enqueue(event);
        Engine::Runtime::Step(0.02f);
    }

    static void Box(char const* name, Engine::Vector3 at, float size)
    {
        auto* object = Engine::SceneObject::Create(name);
        object->transform()->SetPosition(at);
        object->AddComponent<Physics::BoxCollider2D>()->SetSize({ size, size });
    }

    Raycast2DDistributor* distributor = nullptr;
    std::vector<std::string> seen;
};

// The screen's centre is the world's origin (a camera of size 5 on 1280x720); 72 pixels are a unit.
TEST_F(Raycast2DDistributorTest, TapsHitTheFrontColliderAndDragsNothing)
{
    EXPECT_EQ(Raycast2DDistributor::Instance(), distributor);
    // "back" spans x from -1 to 1 and "front" from -0.5 to 1.5, so they overlap at the origin; the
    // smaller z is nearer the camera and takes the tap.
    Box("back", { 0, 0, 1 }, 2);
    Box("front", { 0.5f, 0, 0 }, 2);
    // Brings the physics world up to date with the positions just set, before the first ray is
    // cast.
    Physics::Physics2D::SyncTransforms();

    struct Row {
        char const* name;
        Engine::Vector2 down, up;
        std::vector<std::string> expected;
    };
    // 60 pixels left of the centre is -60 / 72 = -0.83 units, which lies outside "front" but
    // inside "back". The tap at 100,100 gives -540 / 72 = -7.5 and -260 / 72 = -3.61: a tap that
    // hits nothing still reports its point.
    Row rows[] = {
        { "tap on two overlapping", { 640, 360 }, { 640, 360 }, { "point 0,0", "hit front" } },
        { "tap on the back one alone", { 640 - 60, 360 }, { 640 - 60, 360 }, { "point -83,0", "hit back" } },
        { "tap on nothing", { 100, 100 }, { 100, 100 }, { "point -750,-361" } },
        { "a one-pixel drag", { 640, 360 }, { 641, 360 }, {} },
    };
    for (auto const& row : rows) {
        seen.clear();
        Pointer(InputEvent::Type::PointerMove, row.down);
        Pointer(InputEvent::Type::PointerDown, row.down);
        EXPECT_TRUE(distributor->isPressed) << row.name;
        // For the drag row this moves the pointer by one pixel while pressed, which is enough to
        // suppress both events; the release must still clear isPressed.
        Pointer(InputEvent::Type::PointerMove, row.up);
        Pointer(InputEvent::Type::PointerUp, row.up);
        EXPECT_EQ(seen, row.expected) << row.name;
        EXPECT_FALSE(distributor->isPressed) << row.name;
    }
}

// Trigger notifications become the distributor's events with the other collider.
TEST(TriggerDistributorTest, RelaysEnterStayExit)
{
    Velmor::ProcessState::ResetAll();
    // Makes the frame steps below advance the 2D physics, which is what produces the contacts.
    Engine::FixedStepSystems::Set({ &Physics::Physics2D::Step });
    // Without gravity the coin stays in the zone until the test moves it.
    Physics::Physics2D::SetGravity({ 0, 0 });
    auto* zone = Engine::SceneObject::Create("zone");
    auto* box = zone->AddComponent<Physics::BoxCollider2D>();
    box->SetIsTrigger(true);
    auto* relay = zone->AddComponent<Game::Logic::TriggerDistributor>();
    std::vector<std::string> seen;
    relay->onTriggerEnter2DEvent.AddListener([&](Physics::Collider2D* c) { seen.push_back("enter " + c->gameObject()->name); });
    relay->onTriggerStay2DEvent.AddListener([&](Physics::Collider2D* c) { seen.push_back("stay " + c->gameObject()->name); });
    relay->onTriggerExit2DEvent.AddListener([&](Physics::Collider2D* c) { seen.push_back("exit " + c->gameObject()->name); });
    auto* coin = Engine::SceneObject::Create("coin");
    // The coin carries the rigid body; the zone is only a trigger collider.
    coin->AddComponent<Physics::Rigidbody2D>();
    coin->AddComponent<Physics::CircleCollider2D>()->SetRadius(0.1f);
    Engine::Runtime::Step(0.02f);
    Engine::Runtime::Step(0.02f);
    // Moves the coin out of the zone between frames, so the third step reports the exit after one
    // enter and one stay.
    coin->transform()->SetPosition({ 5, 0, 0 });
    Engine::Runtime::Step(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string> { "enter coin", "stay coin", "exit coin" }));
    Velmor::ProcessState::ResetAll();
}

}
