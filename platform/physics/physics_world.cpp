/*
 * Mirrors the scene's 2D bodies and colliders into one Box2D world, steps it and carries the
 * results back. A step runs in a fixed order: Sync pushes bodies and then colliders, Box2D moves
 * them while its contact callbacks fill the touching and ended lists, WriteBack copies the poses
 * to the transforms, and Report sends the notifications. These go out only in Report, outside
 * Box2D's own step, when bodies and fixtures may be created and destroyed. Fixtures and deliveries
 * carry object ids, so a collider that has gone can be noticed by lookup.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/objects/transform.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace Physics::Detail {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// Maps by name because the numbers differ: the bodyType field counts 0 dynamic to 2 static, Box2D
// counts 0 static to 2 dynamic, so a plain cast would swap the two ends.
b2BodyType ToB2(RigidbodyType2D type)
{
    switch (type) {
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        return b2_staticBody;
    case RigidbodyType2D::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

// Only x and y count, since the world has no z. The limit itself is still inside: 100000 passes,
// and NaN or infinity does not.
bool InRange(Engine::Vector3 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= Physics2D::kWorldLimit && std::fabs(p.y) <= Physics2D::kWorldLimit;
}

std::string Describe(Engine::Object const& object, Engine::SceneObject const* owner)
{
    return std::string(object.TypeName()) + " on '" + (owner ? owner->name : std::string()) + "'";
}

std::string Point(Engine::Vector3 p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

bool Finite(Engine::Vector2 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Engine::Vector2 V(b2Vec2 v)
{
    return { v.x, v.y };
}

std::string_view NotificationName(Kind kind, bool trigger)
{
    using namespace std::string_view_literals;
    switch (kind) {
    case Kind::Enter:
        return trigger ? "OnTriggerEnter2D"sv : "OnCollisionEnter2D"sv;
    case Kind::Stay:
        return trigger ? "OnTriggerStay2D"sv : "OnCollisionStay2D"sv;
    case Kind::Exit:
        break;
    }
    return trigger ? "OnTriggerExit2D"sv : "OnCollisionExit2D"sv;
}

// Fixtures carry their collider's id, and an id keeps its type for its whole life.
Collider2D* FindCollider(Velmor::ObjectId id)
{
    return static_cast<Collider2D*>(Engine::Object::Find(id));
}

// Whether the collider's object has a script that acts on the notification: most contacts of a
// busy world are between shapes nobody listens to, and their notifications are skipped before any
// work (and a Collision2D is built only for an object that takes it).
bool Hears(Collider2D const* collider, Kind kind, bool trigger)
{
    Engine::SceneObject* object = collider ? collider->gameObject() : nullptr;
    return object && object->MayReceive(NotificationName(kind, trigger));
}

Engine::Vector2 VelocityOf(Collider2D const& collider)
{
    auto* body = collider.attachedRigidbody();
    return body ? body->velocity() : Engine::Vector2 {};
}

// Sends one side of a contact: to `self`'s object, about `other`. `args` is the report's one
// argument list, refilled for each trigger notification instead of allocated for each.
void Send(Delivery const& delivery, Collider2D& self, Collider2D& other, bool selfIsA, Engine::NotificationArgs& args)
{
    Engine::SceneObject* object = self.gameObject();
    if (!object)
        return;
    std::string_view name = NotificationName(delivery.kind, delivery.trigger);
    if (delivery.trigger) {
        args.values.resize(1);
        args.values[0] = Engine::Ref<Engine::Object>(&other);
        object->SendMessage(name, args);
        return;
    }
    Collision2D collision;
    collision.collider = &other;
    collision.otherCollider = &self;
    collision.rigidbody = other.attachedRigidbody();
    collision.otherRigidbody = self.attachedRigidbody();
    collision.relativeVelocity = VelocityOf(other) - VelocityOf(self);
    collision.contacts.assign(delivery.contacts.begin(), delivery.contacts.begin() + delivery.contactCount);
    // The stored normals are made for side A, pointing towards it; B needs the opposite. With a
    // floor A under a crate B, A gets (0, -1) and B gets (0, 1).
    if (!selfIsA)
        for (auto& contact : collision.contacts)
            contact.normal = contact.normal * -1.0f;
    object->SendMessage(name, { Engine::Ref<Engine::Object>(&collision) });
}

}

float AngleOf(Engine::Quaternion q)
{
    return 2.0f * std::atan2(q.z, q.w);
}

Engine::Quaternion RotationOf(float radians)
{
    return { 0, 0, std::sin(radians / 2), std::cos(radians / 2) };
}

Velmor::ObjectId ColliderIdOf(b2Fixture* fixture)
{
    return Velmor::ObjectId::FromPacked(uint64_t(fixture->GetUserData().pointer));
}

// Puts the smaller address first, so the pair gives one key whichever way round it comes. The key
// is good only while both fixtures live; Box2D ends a touching contact when it destroys a fixture,
// which takes the key out of the index before the address can be used again.
uint64_t PairKey(b2Fixture const* a, b2Fixture const* b)
{
    auto x = uint64_t(uintptr_t(a));
    auto y = uint64_t(uintptr_t(b));
    if (x > y)
        std::swap(x, y);
    return x * 0x9E3779B97F4A7C15ull ^ y;
}

namespace {
// After the object world is gone (its teardown ends the contacts), the settings go back to their
// defaults and nothing stays queued for report.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Physics::Physics2D", Velmor::ProcessState::Stage::Facades, [] {
    auto& world = World::Get();
    world.queriesHitTriggers = true;
    world.gravity = { 0, -9.81f };
    if (world.world)
        world.world->SetGravity(world.gravity);
    world.ended.clear();
});
}

World& World::Get()
{
    // Never destroyed: components freed at process exit still leave it.
    static World* world = new World;
    return *world;
}

// Makes the world on first need, which is the first body created, with the gravity set by then.
// Step and the queries test the pointer instead, so a scene without physics does not make a world.
b2World& World::B2()
{
    if (!world) {
        world = std::make_unique<b2World>(gravity);
        world->SetContactListener(this);
    }
    return *world;
}

void World::Forget(Collider2D& collider)
{
    DestroyShape(collider);
    std::erase(colliders, &collider);
}

void World::Forget(Rigidbody2D& body)
{
    DestroyBody(body);
    std::erase(bodies, &body);
    // Puts the colliders' cached bodies out of date, so that none goes on using a pointer to the
    // one that is going.
    ++bodiesVersion;
}

Rigidbody2D* World::BodyOf(Collider2D& collider)
{
    Engine::SceneObject* object = collider.gameObject();
    if (!object)
        return nullptr;
    // Looks the component up again only after the version has moved on; a null answer is cached
    // too, so static colliders do not search at every sync.
    if (collider._rigidbodyVersion != bodiesVersion) {
        collider._rigidbody = object->GetComponent<Rigidbody2D>();
        collider._rigidbodyVersion = bodiesVersion;
    }
    return collider._rigidbody;
}

void World::DestroyShape(Collider2D& collider)
{
    // A fixture on the collider's own body is freed with that body below, so it is destroyed
    // singly only when it sits on a Rigidbody2D's body. Either way Box2D ends its touching
    // contacts, which queues them for the next report.
    if (collider._fixture && collider._fixture->GetBody() != collider._ownBody)
        collider._fixture->GetBody()->DestroyFixture(collider._fixture);
    collider._fixture = nullptr;
    if (collider._ownBody)
        B2().DestroyBody(collider._ownBody);
    collider._ownBody = nullptr;
    collider._builtOn = nullptr;
}

void World::DestroyBody(Rigidbody2D& body)
{
    if (!body._body)
        return;
    // Clears the colliders' pointers before Box2D frees the fixtures. The colliders stay in the
    // list, and the next sync finds them without a fixture and treats them as due for a rebuild.
    for (auto* collider : colliders)
        if (collider->_builtOn == &body) {
            collider->_fixture = nullptr; // freed with the body
            collider->_builtOn = nullptr;
        }
    B2().DestroyBody(body._body);
    body._body = nullptr;
}

bool World::SyncBody(Rigidbody2D& r)
{
    Engine::SceneObject* object = r.gameObject();
    if (!object)
        return false;
    if (!object->activeInHierarchy()) {
        // Disabled rather than destroyed, so the body keeps its velocity while the object is
        // inactive. Forces queued meanwhile stay queued, as the return comes before they are
        // applied.
        if (r._body && r._body->IsEnabled())
            r._body->SetEnabled(false);
        return false;
    }
    Engine::Transform* transform = object->transform();
    Engine::Vector3 position = transform->position();
    Engine::Quaternion rotation = transform->rotation();
    if (!r._body) {
        if (!InRange(position)) {
            if (!r._outOfRange)
                Engine::Debug::LogError(Describe(r, object) + ": position " + Point(position) + " is beyond the world's range", &r);
            r._outOfRange = true;
            return false;
        }
        r._outOfRange = false;
        b2BodyDef def;
        def.type = ToB2(r._bodyType);
        def.position = { position.x, position.y };
        def.angle = AngleOf(rotation);
        def.linearVelocity = { r._velocity.x, r._velocity.y };
        def.angularVelocity = r._angularVelocity * b2_pi / 180.0f;
        def.gravityScale = r._gravityScale;
        def.fixedRotation = r._freezeRotation;
        def.userData.pointer = uintptr_t(r.GetId().Packed());
        r._body = B2().CreateBody(&def);
        r._syncedPosition = position;
        r._syncedRotation = rotation;
        // NaN equals nothing, not even itself, so the next WriteBack of an unfrozen body writes
        // the rotation whatever the angle is.
        r._writtenAngle = std::numeric_limits<float>::quiet_NaN();
    } else {
        if (r._outOfRange)
            return false;
        if (!r._body->IsEnabled())
            r._body->SetEnabled(true);
        // The synced pose is the last one that Sync or WriteBack saw on the transform. A
        // difference means that other code moved the object, and only then is the body teleported;
        // setting it every step would keep waking it.
        if (!(position == r._syncedPosition) || !(rotation == r._syncedRotation)) {
            if (!InRange(position)) {
                Engine::Debug::LogError(Describe(r, object) + ": position " + Point(position) + " is beyond the world's range", &r);
                r._outOfRange = true;
                r._body->SetEnabled(false);
                return false;
            }
            r._body->SetTransform({ position.x, position.y }, AngleOf(rotation));
            r._body->SetAwake(true);
            r._syncedPosition = position;
            r._syncedRotation = rotation;
            r._writtenAngle = std::numeric_limits<float>::quiet_NaN();
        }
    }
    // Applied once and then cleared. This comes after creation, enabling and any teleport, so that
    // a force queued before the body existed still acts in its first step.
    if (r._pendingForce.x != 0 || r._pendingForce.y != 0)
        r._body->ApplyForceToCenter({ r._pendingForce.x, r._pendingForce.y }, true);
    if (r._pendingImpulse.x != 0 || r._pendingImpulse.y != 0)
        r._body->ApplyLinearImpulseToCenter({ r._pendingImpulse.x, r._pendingImpulse.y }, true);
    r._pendingForce = {};
    r._pendingImpulse = {};
    // Moves the body only, keeping its angle. The synced pose is left alone, so another Sync
    // before the step does not see a moved object and put the body back; WriteBack later brings
    // the transform of an awake, moving body along.
    if (r._hasMoveTarget) {
        r._hasMoveTarget = false;
        r._body->SetTransform({ r._moveTarget.x, r._moveTarget.y }, r._body->GetAngle());
        r._body->SetAwake(true);
    }
    return true;
}

// Checks the values and bakes the scale into the geometry, since a Box2D body has a position and
// an angle but no scale. A false return leaves the collider without a fixture; the caller then
// removes any body made for it.
bool World::BuildShape(Collider2D& c, b2Body& body)
{
    Engine::SceneObject* object = c.gameObject();
    Engine::Vector3 scale3 = object->transform()->lossyScale();
    Engine::Vector2 scale { scale3.x, scale3.y };
    auto fail = [&](std::string const& what) {
        if (c._reportedVersion != c._version)
            Engine::Debug::LogError(Describe(c, object) + ": " + what, &c);
        c._reportedVersion = c._version;
        return false;
    };
    auto scaled = [&](Engine::Vector2 p) { return b2Vec2 { (p.x + c._offset.x) * scale.x, (p.y + c._offset.y) * scale.y }; };
    if (!Finite(c._offset) || !Finite(scale))
        return fail("offset or scale is not finite");
    if (!std::isfinite(c._density) || c._density < 0)
        return fail("density " + std::to_string(c._density) + " is not a finite value of 0 or more");

    // CreateFixture clones the shape, so these locals need to live only until the end of the
    // function; they are declared here so that `shape` can point at the one that gets filled.
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2EdgeShape edge;
    b2ChainShape chain;
    b2Shape const* shape = nullptr;
    if (auto* box = dynamic_cast<BoxCollider2D*>(&c)) {
        Engine::Vector2 size = box->size();
        // A mirrored object has a negative scale; size 1 at scale -3 still gives a half width of
        // 1.5. A zero scale gives 0 and fails the slop check below.
        float hx = std::fabs(size.x * scale.x) / 2, hy = std::fabs(size.y * scale.y) / 2;
        if (!Finite(size) || size.x <= 0 || size.y <= 0)
            return fail("size (" + std::to_string(size.x) + ", " + std::to_string(size.y) + ") is not a finite positive size");
        if (hx < b2_linearSlop || hy < b2_linearSlop)
            return fail("the scaled size is too small for the world");
        polygon.SetAsBox(hx, hy, { c._offset.x * scale.x, c._offset.y * scale.y }, 0);
        shape = &polygon;
    } else if (auto* round = dynamic_cast<CircleCollider2D*>(&c)) {
        float radius = round->radius();
        if (!std::isfinite(radius) || radius <= 0)
            return fail("radius " + std::to_string(radius) + " is not a finite positive size");
        // A circle cannot turn into an ellipse, so the larger axis wins: radius 0.5 at scale (2,
        // -3) becomes 1.5.
        circle.m_radius = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        circle.m_p = { c._offset.x * scale.x, c._offset.y * scale.y };
        if (circle.m_radius < b2_linearSlop)
            return fail("the scaled radius is too small for the world");
        shape = &circle;
    } else if (auto* poly = dynamic_cast<PolygonCollider2D*>(&c)) {
        auto const& points = poly->points();
        if (points.size() < 3 || points.size() > size_t(b2_maxPolygonVertices))
            return fail("a polygon needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points, not " + std::to_string(points.size()));
        b2Vec2 vertices[b2_maxPolygonVertices];
        for (size_t i = 0; i < points.size(); ++i) {
            if (!Finite(points[i]))
                return fail("point " + std::to_string(i) + " is not finite");
            vertices[i] = scaled(points[i]);
        }
        // Convex with a real area: every turn the same way.
        int count = int(points.size());
        // The cross product of two successive edges is positive for a left turn. The default
        // square gives 1 at all four corners, or -1 when mirrored, and both pass; one corner of
        // the other sign is a dent. The modulo closes the outline, so with 4 points the last round
        // uses points 3, 0 and 1.
        float sign = 0;
        for (int i = 0; i < count; ++i) {
            b2Vec2 e1 = vertices[(i + 1) % count] - vertices[i];
            b2Vec2 e2 = vertices[(i + 2) % count] - vertices[(i + 1) % count];
            float cross = b2Cross(e1, e2);
            if (std::fabs(cross) <= 1e-7f)
                return fail("the polygon has collinear or repeated points");
            if (sign == 0)
                sign = cross;
            else if ((cross > 0) != (sign > 0))
                return fail("the polygon is not convex");
        }
        polygon.Set(vertices, count);
        shape = &polygon;
    } else if (auto* line = dynamic_cast<EdgeCollider2D*>(&c)) {
        auto const& points = line->points();
        if (points.size() < 2)
            return fail("an edge needs at least 2 points, not " + std::to_string(points.size()));
        std::vector<b2Vec2> vertices;
        for (size_t i = 0; i < points.size(); ++i) {
            if (!Finite(points[i]))
                return fail("point " + std::to_string(i) + " is not finite");
            vertices.push_back(scaled(points[i]));
            // Box2D asserts on chain points closer than this, so they are refused here first.
            if (i > 0 && b2DistanceSquared(vertices[i - 1], vertices[i]) <= b2_linearSlop * b2_linearSlop)
                return fail("points " + std::to_string(i - 1) + " and " + std::to_string(i) + " are too close");
        }
        if (vertices.size() == 2) {
            edge.SetTwoSided(vertices[0], vertices[1]);
            shape = &edge;
        } else {
            chain.CreateChain(vertices.data(), int32(vertices.size()), vertices.front(), vertices.back());
            shape = &chain;
        }
    } else {
        return fail("not a known collider kind");
    }

    b2FixtureDef def;
    def.shape = shape;
    def.density = c._density;
    def.friction = c._friction;
    def.restitution = c._bounciness;
    def.isSensor = c._isTrigger;
    def.userData.pointer = uintptr_t(c.GetId().Packed());
    c._fixture = body.CreateFixture(&def);
    c._builtVersion = c._version;
    c._builtScale = scale3;
    return true;
}

void World::SyncCollider(Collider2D& c)
{
    Engine::SceneObject* object = c.gameObject();
    if (!object)
        return;
    Rigidbody2D* rigidbody = BodyOf(c);
    // Relies on bodies having been synced first. A collider whose Rigidbody2D has no enabled body
    // gets no shape at all instead of falling back to a static one.
    bool wanted = c.enabled() && object->activeInHierarchy() && (!rigidbody || (rigidbody->_body && rigidbody->_body->IsEnabled()));
    if (!wanted) {
        DestroyShape(c);
        return;
    }
    Engine::Transform* transform = object->transform();
    Engine::Vector3 scale = transform->lossyScale();
    // Besides setter calls, a scale change and a Rigidbody2D that was added or removed make the
    // fixture anew, as Box2D can neither scale a fixture nor hand it to another body.
    bool rebuild = !c._fixture || c._builtVersion != c._version || c._builtOn != rigidbody || !(scale == c._builtScale);
    if (!rebuild && !rigidbody) {
        // A static shape follows its object when code moves it.
        Engine::Vector3 position = transform->position();
        Engine::Quaternion rotation = transform->rotation();
        if (!(position == c._syncedPosition) || !(rotation == c._syncedRotation)) {
            if (!InRange(position)) {
                Engine::Debug::LogError(Describe(c, object) + ": position " + Point(position) + " is beyond the world's range", &c);
                // Together with the unchanged scale this makes the next sync return early, so the
                // error is not repeated and the shape stays out until a setter call or a scale
                // change.
                c._reportedVersion = c._version;
                DestroyShape(c);
                return;
            }
            c._ownBody->SetTransform({ position.x, position.y }, AngleOf(rotation));
            c._syncedPosition = position;
            c._syncedRotation = rotation;
        }
        return;
    }
    if (!rebuild)
        return;
    // The old fixture goes first, which ends its contacts: a shape rebuilt while touching can give
    // an exit and a new enter.
    DestroyShape(c);
    if (c._reportedVersion == c._version && c._builtScale == scale)
        return; // this shape was reported as invalid and has not changed since
    b2Body* body = nullptr;
    if (rigidbody) {
        body = rigidbody->_body;
    } else {
        Engine::Vector3 position = transform->position();
        Engine::Quaternion rotation = transform->rotation();
        if (!InRange(position)) {
            if (c._reportedVersion != c._version)
                Engine::Debug::LogError(Describe(c, object) + ": position " + Point(position) + " is beyond the world's range", &c);
            c._reportedVersion = c._version;
            c._builtScale = scale;
            return;
        }
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = { position.x, position.y };
        def.angle = AngleOf(rotation);
        c._ownBody = B2().CreateBody(&def);
        c._syncedPosition = position;
        c._syncedRotation = rotation;
        body = c._ownBody;
    }
    if (!BuildShape(c, *body)) {
        c._builtScale = scale;
        if (c._ownBody)
            B2().DestroyBody(c._ownBody);
        c._ownBody = nullptr;
        return;
    }
    // Set last, for a shape that was really built; DestroyBody finds the fixtures to clear by it.
    c._builtOn = rigidbody;
}

void World::Sync()
{
    for (size_t i = 0; i < bodies.size(); ++i)
        SyncBody(*bodies[i]);
    for (size_t i = 0; i < colliders.size(); ++i)
        SyncCollider(*colliders[i]);
}

void World::WriteBack()
{
    for (auto* r : bodies) {
        b2Body* body = r->_body;
        if (!body || !body->IsEnabled() || body->GetType() == b2_staticBody || !body->IsAwake())
            continue;
        Engine::Transform* transform = r->gameObject()->transform();
        b2Vec2 p = body->GetPosition();
        Engine::Vector3 position = transform->position();
        position.x = p.x;
        position.y = p.y;
        if (!InRange(position)) {
            Engine::Debug::LogError(Describe(*r, r->gameObject()) + ": position " + Point(position) + " is beyond the world's range", r);
            r->_outOfRange = true;
            body->SetEnabled(false);
            continue;
        }
        transform->SetPosition(position);
        // Most bodies do not turn: their rotation is left as it is.
        if (!r->_freezeRotation && body->GetAngle() != r->_writtenAngle) {
            r->_writtenAngle = body->GetAngle();
            transform->SetRotation(RotationOf(r->_writtenAngle));
        }
        // Read back instead of copied from the body: if the transform stores a slightly different
        // value, SyncBody would otherwise take the difference for a move by other code and
        // teleport the body.
        r->_syncedPosition = transform->position();
        r->_syncedRotation = transform->rotation();
    }
}

void World::BeginContact(b2Contact* contact)
{
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    uint64_t key = PairKey(a, b);
    if (touchIndex.contains(key))
        return;
    touchIndex.emplace(key, touching.size());
    // Only recorded here, as Box2D is locked during its step; the last value marks the entry as
    // fresh until a report has handled it.
    touching.push_back({ ColliderIdOf(a), ColliderIdOf(b), contact, a->IsSensor() || b->IsSensor(), true });
}

void World::EndContact(b2Contact* contact)
{
    uint64_t key = PairKey(contact->GetFixtureA(), contact->GetFixtureB());
    auto found = touchIndex.find(key);
    if (found == touchIndex.end())
        return;
    Touch& touch = touching[found->second];
    Touch copy = touch;
    // Box2D frees the contact after this callback, so the queued copy must not point at it; an
    // exit therefore has no contact points.
    copy.contact = nullptr;
    ended.push_back({ copy });
    touch.contact = nullptr; // a dead slot until the next report compacts the list
    touchIndex.erase(found);
}

void World::Report()
{
    // Drop the slots of ended contacts, keeping the order of the rest.
    size_t kept = 0;
    // With slots A, dead, C, C moves from 2 to 1 and its index entry follows; otherwise EndContact
    // would later mark the wrong slot.
    for (size_t i = 0; i < touching.size(); ++i)
        if (touching[i].contact) {
            if (kept != i) {
                touching[kept] = touching[i];
                touchIndex[PairKey(touching[kept].contact->GetFixtureA(), touching[kept].contact->GetFixtureB())] = kept;
            }
            ++kept;
        }
    touching.resize(kept);

    // Kept from step to step: a busy world reports about as many contacts every step.
    std::vector<Delivery> deliveries;
    deliveries.swap(spareDeliveries);
    deliveries.clear();
    Listeners::Stamp const now { Engine::SceneObject::HierarchyVersion(), Engine::Object::LiveCount(), Engine::ScriptComponent::ListeningVersion() };
    auto add = [&](Kind kind, Touch& touch) {
        Listeners& seen = touch.listeners;
        // The cached answer and its raw pointers hold for one kind and one stamp. After an Enter
        // the first Stay looks again, and later Stays reuse the result while the stamp is the
        // same.
        if (!seen.valid || seen.kind != kind || !(seen.at == now)) {
            Collider2D* a = FindCollider(touch.a);
            Collider2D* b = FindCollider(touch.b);
            seen = { true, kind, now, a, b, Hears(a, kind, touch.trigger), Hears(b, kind, touch.trigger) };
        }
        Collider2D* a = seen.a;
        Collider2D* b = seen.b;
        bool aHears = seen.aHears;
        bool bHears = seen.bHears;
        if (!aHears && !bHears)
            return;
        Delivery& delivery = deliveries.emplace_back(Delivery { kind, touch.trigger, touch.a, touch.b, {}, 0, a, b, aHears, bHears });
        if (touch.trigger || !touch.contact)
            return;
        int count = touch.contact->GetManifold()->pointCount;
        if (count == 0)
            return;
        b2WorldManifold manifold;
        touch.contact->GetWorldManifold(&manifold);
        // Box2D's normal points from A to B; negated, it points towards A, as a ContactPoint2D for
        // A's object wants.
        for (int i = 0; i < count; ++i)
            delivery.contacts[size_t(i)] = { V(manifold.points[i]), V(manifold.normal) * -1.0f };
        delivery.contactCount = count;
    };
    for (auto& touch : touching)
        if (touch.fresh) {
            // A collision counts once its shapes touch; a trigger from the first overlap.
            if (!touch.trigger && !touch.contact->IsTouching())
                continue;
            add(Kind::Enter, touch);
        }
    for (auto& touch : touching)
        if (!touch.fresh)
            add(Kind::Stay, touch);
    // A contact that began and ended between two reports is still fresh: its slot was dropped
    // above, so it sends neither an enter nor an exit.
    for (auto& end : ended)
        if (!end.touch.fresh)
            add(Kind::Exit, end.touch);
    // Cleared only after the three passes, or a new contact would be sent a Stay along with its
    // Enter.
    for (auto& touch : touching)
        touch.fresh = false;
    // Emptied before a receiver runs: a receiver that destroys a collider ends contacts, and those
    // wait here for the next report.
    ended.clear();

    // What the receivers do (destroy, disable, move) takes effect at once; a side that is gone by
    // its turn is skipped.
    reporting = true;
    // While no object or component has been made, destroyed or (de)activated since the list was
    // made, its colliders and answers hold; after a change each side is looked at again.
    uint64_t const& changes = Engine::SceneObject::HierarchyVersion();
    uint64_t const listedAt = changes;
    size_t const liveAt = Engine::Object::LiveCount();
    auto unchanged = [&] { return changes == listedAt && Engine::Object::LiveCount() == liveAt; };
    Engine::NotificationArgs args;
    for (auto const& delivery : deliveries) {
        bool same = unchanged();
        Collider2D* a = same ? delivery.colliderA : FindCollider(delivery.a);
        Collider2D* b = same ? delivery.colliderB : FindCollider(delivery.b);
        if (!a || !b)
            continue;
        if (same ? delivery.aHears : Hears(a, delivery.kind, delivery.trigger))
            Send(delivery, *a, *b, true, args);
        // A's receiver may have destroyed either side, so both are looked up again before B's
        // turn.
        if (!unchanged()) {
            same = false;
            a = FindCollider(delivery.a);
            b = FindCollider(delivery.b);
            if (!a || !b)
                continue;
        }
        if (same ? delivery.bHears : Hears(b, delivery.kind, delivery.trigger))
            Send(delivery, *b, *a, false, args);
    }
    reporting = false;
    spareDeliveries.swap(deliveries);
}

void World::Step()
{
    Sync();
    if (!world)
        return;
    world->Step(Engine::Time::fixedDeltaTime(), kVelocityIterations, kPositionIterations);
    // Transforms are written before the notifications, so receivers see the poses that the step
    // ended with.
    WriteBack();
    Report();
}

}
