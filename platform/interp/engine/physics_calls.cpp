// Internal calls of the 2D physics classes of Engine.dll (Rigidbody2D, the colliders, Collision2D,
// Physics2D), forwarding to platform/physics.

#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/internal_calls.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"

#include <mono/metadata/object.h>

#include <cmath>

namespace Interp {

namespace {

using namespace EngineCalls;
using Engine::Vector2;
using Physics::Collider2D;
using Physics::Rigidbody2D;

// Rigidbody2D

int32_t BodyGetType(int64_t id)
{
    // A null body reads as type 0, a value that a real body can have too, so the number alone does
    // not tell the two cases apart.
    auto* body = Require<Rigidbody2D>(id);
    return body ? int32_t(body->bodyType()) : 0;
}

void BodySetType(int64_t id, int32_t type)
{
    // The number is checked before the lookup and the cast: 0 to 2 pass, while 3 or -1 throws even
    // when the body is gone.
    if (type < 0 || type > 2)
        throw std::invalid_argument("bodyType must be Dynamic, Kinematic or Static");
    if (auto* body = Require<Rigidbody2D>(id))
        body->SetBodyType(Physics::RigidbodyType2D(type));
}

void BodyGetVector(int64_t id, int32_t which, Vector2* out)
{
    *out = {};
    // The output was zeroed first, so a missing body reads as (0, 0). A which of 0 picks the
    // velocity and any other number the position.
    if (auto* body = Require<Rigidbody2D>(id))
        *out = which == 0 ? body->velocity() : body->position();
}

// The vector arrives by pointer and is read only once the body has been found.
void BodySetVelocity(int64_t id, Vector2 const* value)
{
    if (auto* body = Require<Rigidbody2D>(id))
        body->SetVelocity(*value);
}

float BodyGetFloat(int64_t id, int32_t which)
{
    auto* body = Require<Rigidbody2D>(id);
    if (!body)
        return 0;
    // 0 is angular velocity, 1 is gravity scale and any other number is mass.
    return which == 0 ? body->angularVelocity() : which == 1 ? body->gravityScale() : body->mass();
}

void BodySetFloat(int64_t id, int32_t which, float value)
{
    // The numbers 0 and 1 mean the same as in BodyGetFloat. Any other which changes nothing, so
    // the mass can be read through these calls but not set.
    if (auto* body = Require<Rigidbody2D>(id)) {
        if (which == 0)
            body->SetAngularVelocity(value);
        else if (which == 1)
            body->SetGravityScale(value);
    }
}

// Only mode 1 gives an impulse; every other number is applied as a plain force.
void BodyAddForce(int64_t id, Vector2 const* force, int32_t mode)
{
    if (auto* body = Require<Rigidbody2D>(id))
        body->AddForce(*force, mode == 1 ? Physics::ForceMode2D::Impulse : Physics::ForceMode2D::Force);
}

// Hands the target to the body's own MovePosition instead of writing a position, so how the body
// gets there is decided by the physics code.
void BodyMovePosition(int64_t id, Vector2 const* position)
{
    if (auto* body = Require<Rigidbody2D>(id))
        body->MovePosition(*position);
}

// Collider2D and its kinds

MonoBoolean ColliderGetIsTrigger(int64_t id)
{
    auto* collider = Require<Collider2D>(id);
    // The null test comes first and short-circuits, so a missing collider reads as not a trigger.
    // The result is turned into MonoBoolean, the runtime's own type for a managed bool.
    return MonoBoolean(collider && collider->isTrigger());
}

void ColliderSetIsTrigger(int64_t id, MonoBoolean value)
{
    if (auto* collider = Require<Collider2D>(id))
        collider->SetIsTrigger(value);
}

int32_t ColliderGetLayer(int64_t id)
{
    auto* collider = Require<Collider2D>(id);
    // Layer 0 is also the answer for a missing collider.
    return collider ? int32_t(collider->layer()) : 0;
}

void ColliderSetLayer(int64_t id, int32_t value)
{
    // 0 to 31 gives 32 layers, as many as the 32 bits of the int32_t layerMask that the Physics2D
    // queries below take. A number outside throws before the collider is looked up.
    if (value < 0 || value > 31)
        throw std::invalid_argument("layer must be from 0 to 31");
    if (auto* collider = Require<Collider2D>(id))
        collider->SetLayer(value);
}

void ColliderGetOffset(int64_t id, Vector2* out)
{
    // The output is written on both paths, so the caller gets (0, 0) when there is no collider.
    auto* collider = Require<Collider2D>(id);
    *out = collider ? collider->offset() : Vector2 {};
}

void ColliderSetOffset(int64_t id, Vector2 const* value)
{
    if (auto* collider = Require<Collider2D>(id))
        collider->SetOffset(*value);
}

// The native body goes back as its managed object through ProxyOf, as do the other calls here that
// return an object.
MonoObject* ColliderAttachedRigidbody(int64_t id)
{
    auto* collider = Require<Collider2D>(id);
    return collider ? ProxyOf(collider->attachedRigidbody()) : nullptr;
}

// False means either that the point is outside or that there is no collider.
MonoBoolean ColliderOverlapPoint(int64_t id, Vector2 const* point)
{
    auto* collider = Require<Collider2D>(id);
    return MonoBoolean(collider && collider->OverlapPoint(*point));
}

void BoxGetSize(int64_t id, Vector2* out)
{
    // Asks for the box kind rather than Collider2D, because size() belongs to it; the circle calls
    // below do the same for the radius.
    auto* box = Require<Physics::BoxCollider2D>(id);
    *out = box ? box->size() : Vector2 {};
}

void BoxSetSize(int64_t id, Vector2 const* value)
{
    if (auto* box = Require<Physics::BoxCollider2D>(id))
        box->SetSize(*value);
}

float CircleGetRadius(int64_t id)
{
    auto* circle = Require<Physics::CircleCollider2D>(id);
    return circle ? circle->radius() : 0.0f;
}

void CircleSetRadius(int64_t id, float value)
{
    if (auto* circle = Require<Physics::CircleCollider2D>(id))
        circle->SetRadius(value);
}

// Collision2D

MonoObject* CollisionPart(int64_t id, int32_t which)
{
    auto* collision = Require<Physics::Collision2D>(id);
    if (!collision)
        return nullptr;
    // 0 and 1 are the two colliders and 2 is the first rigidbody; any other number gives
    // otherRigidbody. Each part is held by a reference, so Get() fetches the current object before
    // it is turned into a managed one.
    switch (which) {
    case 0:
        return ProxyOf(collision->collider.Get());
    case 1:
        return ProxyOf(collision->otherCollider.Get());
    case 2:
        return ProxyOf(collision->rigidbody.Get());
    default:
        return ProxyOf(collision->otherRigidbody.Get());
    }
}

void CollisionRelativeVelocity(int64_t id, Vector2* out)
{
    auto* collision = Require<Physics::Collision2D>(id);
    *out = collision ? collision->relativeVelocity : Vector2 {};
}

// Indexes from 0 up to this count less one are the ones that CollisionContact accepts.
int32_t CollisionContactCount(int64_t id)
{
    auto* collision = Require<Physics::Collision2D>(id);
    return collision ? int32_t(collision->contacts.size()) : 0;
}

void CollisionContact(int64_t id, int32_t index, Vector2* point, Vector2* normal)
{
    *point = {};
    *normal = {};
    // Both outputs are zeroed before this lookup, so they hold a defined value on every path,
    // including the throw below.
    auto* collision = Require<Physics::Collision2D>(id);
    if (!collision)
        return;
    // With two contacts, 0 and 1 pass, while 2 and -1 throw. The sign is tested first, so the
    // conversion to size_t is made on a number that is not negative.
    if (index < 0 || size_t(index) >= collision->contacts.size())
        throw std::out_of_range("contact index " + std::to_string(index) + " is out of range");
    *point = collision->contacts[size_t(index)].point;
    *normal = collision->contacts[size_t(index)].normal;
}

// Physics2D

MonoObject* PhysicsRaycast(Vector2 const* origin, Vector2 const* direction, float distance, int32_t layerMask, Vector2* point, Vector2* normal,
    float* hitDistance, float* fraction)
{
    // The ray runs over the colliders that layerMask lets through, and one result object supplies
    // all the outputs.
    auto hit = Physics::Physics2D::Raycast(*origin, *direction, distance, layerMask);
    *point = hit.point;
    *normal = hit.normal;
    *hitDistance = hit.distance;
    *fraction = hit.fraction;
    // The four outputs are written whether or not something was hit, so the caller must take the
    // returned object as the sign: null means a miss and the numbers then describe no contact.
    return hit ? ProxyOf(hit.collider.Get()) : nullptr;
}

MonoObject* PhysicsOverlapPoint(Vector2 const* point, int32_t layerMask)
{
    // Returns one collider's managed object, not a list, even where several colliders could cover
    // the point.
    return ProxyOf(Physics::Physics2D::OverlapPoint(*point, layerMask));
}

void PhysicsGetGravity(Vector2* out)
{
    *out = Physics::Physics2D::gravity();
}

void PhysicsSetGravity(Vector2 const* value)
{
    // Gravity is one setting for the whole of Physics2D, so a NaN or infinity in either component
    // is refused here before it can reach the bodies' motion.
    if (!std::isfinite(value->x) || !std::isfinite(value->y))
        throw std::invalid_argument("gravity must be finite");
    Physics::Physics2D::SetGravity(*value);
}

}

namespace Internal {

// Binds the functions above to the managed methods by name, grouped by managed class. The string
// has to match the managed declaration, and the parameters of the function have to match its
// signature.
void RegisterPhysicsCalls()
{
    InternalCalls::Add<&BodyGetType>("Engine.Rigidbody2D::GetBodyType");
    InternalCalls::Add<&BodySetType>("Engine.Rigidbody2D::SetBodyType");
    InternalCalls::Add<&BodyGetVector>("Engine.Rigidbody2D::GetVector");
    InternalCalls::Add<&BodySetVelocity>("Engine.Rigidbody2D::SetVelocity");
    InternalCalls::Add<&BodyGetFloat>("Engine.Rigidbody2D::GetFloat");
    InternalCalls::Add<&BodySetFloat>("Engine.Rigidbody2D::SetFloat");
    InternalCalls::Add<&BodyAddForce>("Engine.Rigidbody2D::AddForceNative");
    InternalCalls::Add<&BodyMovePosition>("Engine.Rigidbody2D::MovePositionNative");

    InternalCalls::Add<&ColliderGetIsTrigger>("Engine.Collider2D::GetIsTrigger");
    InternalCalls::Add<&ColliderSetIsTrigger>("Engine.Collider2D::SetIsTrigger");
    InternalCalls::Add<&ColliderGetLayer>("Engine.Collider2D::GetLayer");
    InternalCalls::Add<&ColliderSetLayer>("Engine.Collider2D::SetLayer");
    InternalCalls::Add<&ColliderGetOffset>("Engine.Collider2D::GetOffset");
    InternalCalls::Add<&ColliderSetOffset>("Engine.Collider2D::SetOffset");
    InternalCalls::Add<&ColliderAttachedRigidbody>("Engine.Collider2D::GetAttachedRigidbody");
    InternalCalls::Add<&ColliderOverlapPoint>("Engine.Collider2D::OverlapPointNative");
    InternalCalls::Add<&BoxGetSize>("Engine.BoxCollider2D::GetSize");
    InternalCalls::Add<&BoxSetSize>("Engine.BoxCollider2D::SetSize");
    InternalCalls::Add<&CircleGetRadius>("Engine.CircleCollider2D::GetRadius");
    InternalCalls::Add<&CircleSetRadius>("Engine.CircleCollider2D::SetRadius");

    InternalCalls::Add<&CollisionPart>("Engine.Collision2D::GetPart");
    InternalCalls::Add<&CollisionRelativeVelocity>("Engine.Collision2D::GetRelativeVelocity");
    InternalCalls::Add<&CollisionContactCount>("Engine.Collision2D::GetContactCount");
    InternalCalls::Add<&CollisionContact>("Engine.Collision2D::GetContactNative");

    InternalCalls::Add<&PhysicsRaycast>("Engine.Physics2D::RaycastNative");
    InternalCalls::Add<&PhysicsOverlapPoint>("Engine.Physics2D::OverlapPointNative");
    InternalCalls::Add<&PhysicsGetGravity>("Engine.Physics2D::GetGravity");
    InternalCalls::Add<&PhysicsSetGravity>("Engine.Physics2D::SetGravity");
}

}

}
