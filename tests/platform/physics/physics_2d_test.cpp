#include "tests/platform/engine/engine_fixture.h"

#include "platform/engine/lifecycle/fixed_step_systems.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/objects/transform.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace Engine;
using namespace Physics;
using EngineTest::Journal;
using EngineTest::Take;

// Notes every contact notification as "receiver:Name(other)".
struct ContactRecorder : ScriptComponent {
    std::function<void(std::string_view, NotificationArgs const&)> also;
    void OnNotification(std::string_view notification, NotificationArgs const& args) override
    {
        std::string other = "?";
        if (!args.empty())
            if (auto const* ref = std::get_if<Ref<Object>>(&args.values[0]); ref && ref->Get()) {
                if (auto* collision = dynamic_cast<Collision2D*>(ref->Get()))
                    other = collision->collider ? collision->collider->gameObject()->name : "none";
                else if (auto* collider = dynamic_cast<Collider2D*>(ref->Get()))
                    other = collider->gameObject()->name;
            }
        Journal().push_back(gameObject()->name + ":" + std::string(notification) + "(" + other + ")");
        if (also)
            also(notification, args);
    }
};

// A recorder that says it ignores one notification, as a carrier whose class lacks its method.
struct ChoosyRecorder : ContactRecorder {
    std::string ignoring;
    bool IgnoresNotification(std::string_view notification) const override { return notification == ignoring; }
};

class Physics2DTest : public EngineTest::Fixture {
protected:
    void SetUp() override
    {
        EngineTest::Fixture::SetUp();
        // As the composition root wires it.
        Engine::FixedStepSystems::Set({ &Physics2D::Step });
        Physics2D::SetGravity({ 0, 0 });
    }

    SceneObject* Box(char const* name, Vector2 at, Vector2 size, bool trigger = false)
    {
        auto* object = SceneObject::Create(name);
        object->transform()->SetPosition({ at.x, at.y, 0 });
        auto* box = object->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        object->AddComponent<ContactRecorder>();
        return object;
    }

    Rigidbody2D* Body(SceneObject* object, Vector2 velocity)
    {
        auto* body = object->AddComponent<Rigidbody2D>();
        body->SetVelocity(velocity);
        return body;
    }

    // One frame of exactly one fixed step.
    static void Step() { Runtime::Step(Time::fixedDeltaTime()); }
};

// A body moving at 10 units/s (0.2 per step) crosses a trigger zone: the enter, the stays and the
// exit come to both objects, each in the fixed step where the contact began, went on and ended.
TEST_F(Physics2DTest, TriggerEnterStayExitAcrossFixedSteps)
{
    auto* zone = Box("zone", { 0, 0 }, { 1, 1 }, true);
    auto* mover = Box("mover", { -1.3f, 0 }, { 0.2f, 0.2f });
    Body(mover, { 10, 0 });
    Take();
    std::vector<std::string> steps;
    for (int i = 0; i < 14; ++i) {
        Step();
        steps.push_back(Take());
    }
    // Overlap begins once the mover's right edge passes -0.5 (x > -0.6) and ends when its left edge
    // passes 0.5 (x > 0.6), Box2D's margin aside.
    std::vector<std::string> expected(14);
    size_t enter = 0;
    while (enter < steps.size() && steps[enter].empty())
        ++enter;
    ASSERT_LT(enter, steps.size());
    EXPECT_EQ(steps[enter], "zone:OnTriggerEnter2D(mover) mover:OnTriggerEnter2D(zone)");
    size_t i = enter + 1;
    size_t stays = 0;
    for (; i < steps.size() && steps[i] == "zone:OnTriggerStay2D(mover) mover:OnTriggerStay2D(zone)"; ++i)
        ++stays;
    EXPECT_GE(stays, 4u);
    ASSERT_LT(i, steps.size());
    EXPECT_EQ(steps[i], "zone:OnTriggerExit2D(mover) mover:OnTriggerExit2D(zone)");
    for (++i; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], "") << "step " << i;
    // The mover moved by its velocity; the trigger stopped nothing.
    EXPECT_NEAR(mover->transform()->position().x, -1.3f + 14 * 0.2f, 1e-3);
    (void)zone;
}

// Two fixed steps in one frame report twice; a frame too short for a step reports nothing.
TEST_F(Physics2DTest, NotificationsFollowFixedStepsNotFrames)
{
    Box("zone", { 0, 0 }, { 4, 4 }, true);
    Body(Box("mover", { 0, 0 }, { 0.2f, 0.2f }), { 0, 0 });
    Take();
    Runtime::Step(0.01f);
    EXPECT_EQ(Take(), "");
    Runtime::Step(0.01f);
    EXPECT_EQ(Take(), "zone:OnTriggerEnter2D(mover) mover:OnTriggerEnter2D(zone)");
    Runtime::Step(0.04f);
    EXPECT_EQ(Take(), "zone:OnTriggerStay2D(mover) mover:OnTriggerStay2D(zone) zone:OnTriggerStay2D(mover) mover:OnTriggerStay2D(zone)");
}

// A box falling on the ground collides: both objects hear of it with a Collision2D naming the other
// collider, the contact points and a normal pointing away from the other object.
TEST_F(Physics2DTest, CollisionCarriesTheOtherColliderAndContacts)
{
    Physics2D::SetGravity({ 0, -10 });
    Box("ground", { 0, 0 }, { 10, 1 });
    auto* crate = Box("crate", { 0, 1.2f }, { 1, 1 });
    Body(crate, { 0, 0 });
    std::vector<ContactPoint2D> seen;
    Vector2 relative;
    crate->GetComponent<ContactRecorder>()->also = [&](std::string_view name, NotificationArgs const& args) {
        if (name != "OnCollisionEnter2D")
            return;
        auto* collision = dynamic_cast<Collision2D*>(std::get<Ref<Object>>(args.values[0]).Get());
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(collision->otherCollider->gameObject(), crate);
        EXPECT_EQ(collision->rigidbody.Get(), nullptr);
        EXPECT_NE(collision->otherRigidbody.Get(), nullptr);
        seen = collision->contacts;
        relative = collision->relativeVelocity;
    };
    Take();
    std::string all;
    for (int i = 0; i < 60; ++i) {
        Step();
        all += Take() + "|";
    }
    EXPECT_NE(all.find("ground:OnCollisionEnter2D(crate) crate:OnCollisionEnter2D(ground)"), std::string::npos) << all;
    EXPECT_NE(all.find("crate:OnCollisionStay2D(ground)"), std::string::npos);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen[0].normal.y, 1.0f, 1e-3);
    EXPECT_NEAR(seen[0].point.y, 0.5f, 0.05);
    EXPECT_GT(relative.y, 0); // the crate was falling towards the ground
    // It rests on the ground instead of falling through.
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.05);
}

// Disabling a collider or destroying its object ends the contact: the other side gets its exit for
// a disabled one, and nothing is sent about a destroyed one; a receiver that destroys the object
// it is told about stops the rest of that report safely.
TEST_F(Physics2DTest, ContactsEndWithDisabledOrDestroyedColliders)
{
    auto* zone = Box("zone", { 0, 0 }, { 4, 4 }, true);
    auto* a = Box("a", { 0, 0 }, { 0.2f, 0.2f });
    auto* b = Box("b", { 1, 0 }, { 0.2f, 0.2f });
    Body(a, {});
    Body(b, {});
    Step();
    Take();
    a->GetComponent<BoxCollider2D>()->SetEnabled(false);
    Object::DestroyImmediate(b);
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerExit2D(a) a:OnTriggerExit2D(zone)");
    a->GetComponent<BoxCollider2D>()->SetEnabled(true);
    zone->GetComponent<ContactRecorder>()->also = [&](std::string_view, NotificationArgs const&) { Object::DestroyImmediate(a); };
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerEnter2D(a)");
    Step();
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(Physics2D::touchingCount(), 0);
}

// What a receiver does to the other side of the same contact counts at the other side's turn: a
// script it adds there hears the notification, an object it deactivates there does not.
TEST_F(Physics2DTest, AReceiverChangingTheOtherSideIsSeenAtItsTurn)
{
    // The zone is made first, so Box2D names it first in its contacts and it is told first.
    auto* zone = Box("zone", { 0, 0 }, { 4, 4 }, true);
    auto* mover = SceneObject::Create("c");
    mover->AddComponent<BoxCollider2D>()->SetSize({ 0.2f, 0.2f });
    Body(mover, {});
    auto& zoneRecorder = *zone->GetComponent<ContactRecorder>();
    zoneRecorder.also = [&](std::string_view, NotificationArgs const&) {
        if (!mover->GetComponent<ContactRecorder>())
            mover->AddComponent<ContactRecorder>();
    };
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerEnter2D(c) c:OnTriggerEnter2D(zone)");
    zoneRecorder.also = [&](std::string_view, NotificationArgs const&) { mover->SetActive(false); };
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerStay2D(c)");
}

// Who listens on each side of a lasting contact is looked at again after any change between steps:
// a script added, a script swapped for another (as many objects as before), a script whose answers
// change.
TEST_F(Physics2DTest, ListenersChangedBetweenStepsAreSeenAtTheNextStep)
{
    Box("zone", { 0, 0 }, { 4, 4 }, true);
    auto* mover = SceneObject::Create("c");
    mover->AddComponent<BoxCollider2D>()->SetSize({ 0.2f, 0.2f });
    Body(mover, {});
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerEnter2D(c)");
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerStay2D(c)");
    mover->AddComponent<ContactRecorder>();
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerStay2D(c) c:OnTriggerStay2D(zone)");
    Object::DestroyImmediate(mover->GetComponent<ContactRecorder>());
    auto* choosy = mover->AddComponent<ChoosyRecorder>();
    choosy->ignoring = "OnTriggerStay2D";
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerStay2D(c)");
    choosy->ignoring.clear();
    ScriptComponent::ListeningChanged();
    Step();
    EXPECT_EQ(Take(), "zone:OnTriggerStay2D(c) c:OnTriggerStay2D(zone)");
}

// Point queries and rays: overlapping colliders answer the front one (smaller z, then the newest),
// layers select, triggers can be left out, a ray reports the distance to the first shape.
TEST_F(Physics2DTest, RaycastAndPointQueries)
{
    auto* back = Box("back", { 0, 0 }, { 2, 2 });
    back->transform()->SetPosition({ 0, 0, 1 });
    Box("front", { 0.5f, 0, }, { 2, 2 });
    auto* trigger = Box("trigger", { 5, 0 }, { 1, 1 }, true);
    trigger->GetComponent<BoxCollider2D>()->SetLayer(3);
    Box("wall", { 10, 0 }, { 1, 4 });
    Physics2D::SyncTransforms();

    struct Row {
        char const* name;
        Vector2 origin, direction;
        float distance;
        int32_t mask;
        bool hitTriggers;
        char const* expected; // "" for no hit
        float expectedDistance;
    };
    float inf = std::numeric_limits<float>::infinity();
    Row rows[] = {
        { "tap on two overlapping", { 0.2f, 0 }, { 0, 0 }, inf, -1, true, "front", 0 },
        { "tap on the back one only", { -0.8f, 0 }, { 0, 0 }, inf, -1, true, "back", 0 },
        { "tap on nothing", { 0, 5 }, { 0, 0 }, inf, -1, true, "", 0 },
        { "ray to the trigger", { 3, 0 }, { 1, 0 }, inf, -1, true, "trigger", 1.5f },
        { "ray past a masked-out trigger", { 3, 0 }, { 1, 0 }, inf, ~(1 << 3), true, "wall", 6.5f },
        { "ray past triggers left out", { 3, 0 }, { 2, 0 }, inf, -1, false, "wall", 6.5f },
        { "ray too short", { 3, 0 }, { 1, 0 }, 1.0f, -1, true, "", 0 },
        { "ray with a NaN origin", { std::nanf(""), 0 }, { 1, 0 }, inf, -1, true, "", 0 },
    };
    for (auto const& row : rows) {
        Physics2D::SetQueriesHitTriggers(row.hitTriggers);
        auto hit = Physics2D::Raycast(row.origin, row.direction, row.distance, row.mask);
        std::string got = hit ? hit.collider->gameObject()->name : "";
        EXPECT_EQ(got, row.expected) << row.name;
        if (hit) {
            EXPECT_NEAR(hit.distance, row.expectedDistance, 1e-3) << row.name;
        }
    }
    Physics2D::SetQueriesHitTriggers(true);
    auto all = Physics2D::OverlapPointAll({ 0.2f, 0 });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->gameObject(), back);
}

// Bad shapes and bodies out of range are reported once, naming the object, and left out of the
// world; the rest of the world goes on, and a shape that is mended joins it.
TEST_F(Physics2DTest, InvalidShapesAndBodiesAreReportedOnceAndLeftOut)
{
    struct Row {
        char const* name;
        std::function<Collider2D*(SceneObject&)> make;
        char const* message;
    };
    float nan = std::nanf("");
    Row rows[] = {
        { "nan-box", [&](SceneObject& o) { auto* c = o.AddComponent<BoxCollider2D>(); c->SetSize({ nan, 1 }); return c; }, "BoxCollider2D on 'nan-box': size (nan, 1.000000) is not a finite positive size" },
        { "negative-box", [](SceneObject& o) { auto* c = o.AddComponent<BoxCollider2D>(); c->SetSize({ 1, -2 }); return c; }, "size (1.000000, -2.000000) is not a finite positive size" },
        { "zero-circle", [](SceneObject& o) { auto* c = o.AddComponent<CircleCollider2D>(); c->SetRadius(0); return c; }, "radius 0.000000 is not a finite positive size" },
        { "concave", [](SceneObject& o) { auto* c = o.AddComponent<PolygonCollider2D>(); c->SetPoints({ { 0, 0 }, { 2, 0 }, { 1, 0.2f }, { 1, 2 } }); return c; }, "the polygon is not convex" },
        { "flat", [](SceneObject& o) { auto* c = o.AddComponent<PolygonCollider2D>(); c->SetPoints({ { 0, 0 }, { 1, 0 }, { 2, 0 } }); return c; }, "collinear" },
        { "one-point-edge", [](SceneObject& o) { auto* c = o.AddComponent<EdgeCollider2D>(); c->SetPoints({ { 0, 0 } }); return c; }, "an edge needs at least 2 points, not 1" },
        { "far-away", [](SceneObject& o) { o.transform()->SetPosition({ 1e7f, 0, 0 }); return o.AddComponent<BoxCollider2D>(); }, "BoxCollider2D on 'far-away': position (10000000.000000, 0.000000) is beyond the world's range" },
    };
    LogCapture log;
    std::vector<Collider2D*> made;
    for (auto const& row : rows)
        made.push_back(row.make(*SceneObject::Create(row.name)));
    auto* body = SceneObject::Create("far-body");
    body->transform()->SetPosition({ 0, 2e6f, 0 });
    body->AddComponent<Rigidbody2D>();
    body->AddComponent<CircleCollider2D>();
    auto* good = Box("good", { 0, 0 }, { 1, 1 });
    for (int i = 0; i < 3; ++i)
        Step();
    auto errors = log.Lines(LogType::Error);
    ASSERT_EQ(errors.size(), std::size(rows) + 1) << testing::PrintToString(errors);
    auto reported = [&](std::string const& name, std::string const& message) {
        return std::count_if(errors.begin(), errors.end(), [&](std::string const& line) {
            return line.find("'" + name + "'") != std::string::npos && line.find(message) != std::string::npos;
        });
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(reported(rows[i].name, rows[i].message), 1) << rows[i].name << ": " << testing::PrintToString(errors);
        EXPECT_FALSE(made[i]->inWorld()) << rows[i].name;
    }
    EXPECT_EQ(reported("far-body", "Engine.Rigidbody2D on 'far-body': position (0.000000, 2000000.000000) is beyond the world's range"), 1);
    EXPECT_TRUE(good->GetComponent<BoxCollider2D>()->inWorld());
    // Mended, the box joins the world.
    static_cast<BoxCollider2D*>(made[0])->SetSize({ 1, 1 });
    Step();
    EXPECT_TRUE(made[0]->inWorld());
    EXPECT_EQ(log.Lines(LogType::Error).size(), std::size(rows) + 1);
}

// A scene file's stored fields make the same world as code would, and a copy keeps them.
TEST_F(Physics2DTest, StoredFieldsRoundTripThroughCopies)
{
    Physics2D::RegisterComponents();
    auto* object = SceneObject::Create("crate");
    auto* body = object->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    body->SetVelocity({ 1, 2 });
    auto* box = object->AddComponent<BoxCollider2D>();
    box->SetSize({ 2, 3 });
    box->SetIsTrigger(true);
    box->SetLayer(5);
    auto* copy = Object::Instantiate(object);
    auto* copiedBody = copy->GetComponent<Rigidbody2D>();
    auto* copiedBox = copy->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(copiedBody && copiedBox);
    EXPECT_EQ(copiedBody->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(copiedBody->velocity(), (Vector2 { 1, 2 }));
    EXPECT_EQ(copiedBox->size(), (Vector2 { 2, 3 }));
    EXPECT_TRUE(copiedBox->isTrigger());
    EXPECT_EQ(copiedBox->layer(), 5);
}

}
