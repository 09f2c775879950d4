#pragma once

#include "platform/engine/objects/component.h"
#include "platform/engine/math_types.h"

#include <limits>

class b2Body;

namespace Physics {

namespace Detail {
struct World;
}

// How a body moves: dynamic bodies fall and collide, kinematic ones move only by their velocity,
// static ones never move. Values as stored in scene files.
enum class RigidbodyType2D : int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };

enum class ForceMode2D : int32_t { Force = 0, Impulse = 1 };

// A body of the 2D physics world; the colliders on the same scene object are its shapes. The world
// makes the body at the first fixed step that finds it on an active object, then moves the object's
// transform after each step (a transform moved by code moves the body). Values set before the body
// exists are applied when it is made. Units: world units, seconds, degrees for angles. Main thread.
class Rigidbody2D final : public Engine::Component {
public:
    std::string_view TypeName() const override { return "Engine.Rigidbody2D"; }

    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return _bodyType; }
    void SetBodyType(RigidbodyType2D type);
    Engine::Vector2 velocity() const;
    void SetVelocity(Engine::Vector2 velocity);
    // Degrees per second.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    float gravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);
    // Rotation is kept fixed (a character that must not tip over).
    bool freezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool freeze);
    // The body's mass from its colliders' areas and their density (1 when it has no collider yet).
    float mass() const;
    // The body's position in the world, after the last step or the last move by code.
    Engine::Vector2 position() const;

    // A force (Force: applied over the next step, in mass times units per second squared) or an
    // impulse (Impulse: an instant change of momentum) at the centre of mass. Ignored by kinematic
    // and static bodies.
    void AddForce(Engine::Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    // Moves a kinematic or dynamic body to `position` during the next step.
    void MovePosition(Engine::Vector2 position);

    // The Box2D body, or null before the world made it (internal to the physics subsystem).
    b2Body* body() const { return _body; }

private:
    friend struct Detail::World;
    b2Body* _body = nullptr;
    RigidbodyType2D _bodyType = RigidbodyType2D::Dynamic;
    Engine::Vector2 _velocity;
    float _angularVelocity = 0;
    float _gravityScale = 1;
    bool _freezeRotation = false;
    Engine::Vector2 _pendingForce;
    Engine::Vector2 _pendingImpulse;
    bool _hasMoveTarget = false;
    Engine::Vector2 _moveTarget;
    // Where the world last put the transform, to see moves made by code.
    Engine::Vector3 _syncedPosition;
    Engine::Quaternion _syncedRotation;
    // The body's angle the transform's rotation was last written from; NaN after code moved it.
    float _writtenAngle = std::numeric_limits<float>::quiet_NaN();
    bool _outOfRange = false;
};

}
