#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"

#include <vector>

namespace Physics {

class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
    Engine::Vector2 point;
    // Points away from the other collider, towards this one.
    Engine::Vector2 normal;
};

// What a collision notification carries, seen from the receiving object. It is an engine object so
// that managed code can read it during the notification; it is gone once the notification returns.
class Collision2D final : public Engine::Object {
public:
    std::string_view TypeName() const override { return "Engine.Collision2D"; }

    Engine::Ref<Collider2D> collider; // the other object's collider
    Engine::Ref<Collider2D> otherCollider; // the receiving object's collider
    Engine::Ref<Rigidbody2D> rigidbody; // the other collider's body, if any
    Engine::Ref<Rigidbody2D> otherRigidbody;
    // The other body's velocity minus the receiving one's, at the end of the step.
    Engine::Vector2 relativeVelocity;
    // Empty for an exit.
    std::vector<ContactPoint2D> contacts;
};

}
