#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/physics/collider_2d.h"

#include <limits>
#include <vector>

namespace Physics {

struct RaycastHit2D {
    Engine::Ref<Collider2D> collider; // none when nothing was hit
    Engine::Vector2 point;
    Engine::Vector2 normal;
    float distance = 0;
    // Fraction of the ray's length at the hit.
    float fraction = 0;
    explicit operator bool() const { return bool(collider); }
};

// Queries and settings of the 2D physics world. The world steps at the engine's fixed step
// (Time::fixedDeltaTime) after every FixedUpdate. Main thread.
class Physics2D {
public:
    static constexpr int32_t kAllLayers = -1;
    // Positions beyond this distance from the origin, on either axis, are out of the world's range:
    // such a body is reported and left out (Box2D loses precision long before float does).
    static constexpr float kWorldLimit = 100000.0f;

    static Engine::Vector2 gravity();
    static void SetGravity(Engine::Vector2 gravity);
    // Whether ray casts and point queries report triggers (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The first collider along the ray from `origin` in `direction` within `distance` (infinity:
    // up to the world's range) on the layers of `layerMask`. A zero direction tests the origin
    // point itself, as a tap does. Colliders are as the last step left them.
    static RaycastHit2D Raycast(Engine::Vector2 origin, Engine::Vector2 direction,
        float distance = std::numeric_limits<float>::infinity(), int32_t layerMask = kAllLayers);
    // The front collider containing the point (the smallest z, then the newest), or null.
    static Collider2D* OverlapPoint(Engine::Vector2 point, int32_t layerMask = kAllLayers);
    // Every collider containing the point, front first.
    static std::vector<Collider2D*> OverlapPointAll(Engine::Vector2 point, int32_t layerMask = kAllLayers);

    // Brings the world in line with the scene (new, changed, moved, disabled colliders and bodies)
    // without stepping. The fixed step does this itself; queries right after building a scene may
    // call it.
    static void SyncTransforms();

    // One step of the world at the engine's fixed step, with its trigger and collision notifications:
    // the composition root sets it among the engine's fixed-step systems.
    static void Step();

    // Registers Rigidbody2D and the collider kinds with the component registry: "Engine.Rigidbody2D"
    // (bodyType, velocity, angularVelocity, gravityScale, freezeRotation), "Engine.BoxCollider2D"
    // (size), "Engine.CircleCollider2D" (radius), "Engine.PolygonCollider2D" and
    // "Engine.EdgeCollider2D" (points), every collider with isTrigger, offset, layer, density,
    // friction and bounciness. Once at start-up.
    static void RegisterComponents();

    // The world's state for the benchmarks and tests: bodies and contacts in the world.
    static int bodyCount();
    static int touchingCount();
};

}
