#pragma once

// Internal to platform/physics: the one Box2D world behind Physics2D, Rigidbody2D and Collider2D.

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/physics/collision_2d.h"

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Physics {
class Collider2D;
class Rigidbody2D;
}

namespace Physics::Detail {

enum class Kind { Enter, Stay, Exit };

// What the report found on both sides of a contact for one kind of notification: the colliders and
// whether each side's object has a script that acts on it. Good while nothing was made, destroyed
// or (de)activated and no script's answers changed since `at`.
struct Listeners {
    struct Stamp {
        uint64_t hierarchy = 0;
        size_t live = 0;
        uint64_t scripts = 0;
        friend bool operator==(Stamp const&, Stamp const&) = default;
    };
    bool valid = false;
    Kind kind = Kind::Enter;
    Stamp at;
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    bool aHears = false;
    bool bHears = false;
};

// One pair of fixtures in contact, A and B as Box2D reported them.
struct Touch {
    Velmor::ObjectId a;
    Velmor::ObjectId b;
    b2Contact* contact = nullptr; // null once ended
    bool trigger = false;
    bool fresh = true; // began in the step being reported
    Listeners listeners; // kept from report to report: a busy world's contacts mostly stay
};

// One notification of a report: sent to both sides' objects in turn.
struct Delivery {
    Kind kind;
    bool trigger;
    Velmor::ObjectId a;
    Velmor::ObjectId b;
    // Collisions only, as the contact stood at the end of the step; normal from A towards B.
    std::array<ContactPoint2D, b2_maxManifoldPoints> contacts;
    int contactCount = 0;
    // As the list was made: the colliders, and whether each side's object had a script that acts
    // on the notification. Good while no object or component has been made, destroyed or
    // (de)activated since.
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    bool aHears = false;
    bool bHears = false;
};

struct World : b2ContactListener {
    std::unique_ptr<b2World> world;
    std::vector<Collider2D*> colliders; // in the order they were created
    std::vector<Rigidbody2D*> bodies;
    // Counts Rigidbody2D creations and removals: a collider's cached body is good while it holds.
    uint64_t bodiesVersion = 1;
    bool queriesHitTriggers = true;
    b2Vec2 gravity { 0, -9.81f };

    std::vector<Touch> touching; // in the order the contacts began
    std::unordered_map<uint64_t, size_t> touchIndex; // pair key -> index in touching
    struct Ended {
        Touch touch;
    };
    std::vector<Ended> ended; // contacts ended since the last report, in order
    // Bodies made, moved or destroyed meanwhile: Box2D's world is locked only during Step.
    bool reporting = false;
    // The last report's list, kept for its capacity.
    std::vector<Delivery> spareDeliveries;

    static World& Get();

    b2World& B2();
    // Makes, rebuilds, moves and removes bodies and shapes to match the scene.
    void Sync();
    // One fixed step: sync, Box2D's step, transforms written back, notifications.
    void Step();
    void WriteBack();
    void Report();

    // The collider's Rigidbody2D, looked up again only after bodies came or went.
    Rigidbody2D* BodyOf(Collider2D& collider);

    void Forget(Collider2D& collider);
    void Forget(Rigidbody2D& body);
    void DestroyShape(Collider2D& collider);
    void DestroyBody(Rigidbody2D& body);

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

private:
    bool SyncBody(Rigidbody2D& body);
    void SyncCollider(Collider2D& collider);
    bool BuildShape(Collider2D& collider, b2Body& body);
};

// Conversions between the engine's transforms and Box2D's 2D frames.
float AngleOf(Engine::Quaternion rotation); // radians about z
Engine::Quaternion RotationOf(float radians);
uint64_t PairKey(b2Fixture const* a, b2Fixture const* b);
Velmor::ObjectId ColliderIdOf(b2Fixture* fixture);

}
