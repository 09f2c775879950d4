/*
 * Answers point and ray queries against the Box2D world and exposes its settings and step. Both
 * kinds of query pass a candidate fixture through one filter, which maps it back to its collider
 * and applies the trigger setting and the layer mask. A ray first runs the point query at its
 * origin and is cast only if nothing is found there. Queries do not sync first, and before the
 * world exists they find nothing.
 */
#include "platform/physics/physics_2d.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace Physics {

using Detail::World;

namespace {

bool Selected(b2Fixture* fixture, int32_t layerMask, Collider2D*& out)
{
    auto* collider = dynamic_cast<Collider2D*>(Engine::Object::Find(Detail::ColliderIdOf(fixture)));
    if (!collider)
        return false;
    if (fixture->IsSensor() && !World::Get().queriesHitTriggers)
        return false;
    // The mask is read as unsigned bits: layer 3 needs the bit of value 8, and -1 has all 32 bits
    // set, so it passes every layer.
    if (!(uint32_t(layerMask) & (1u << collider->layer())))
        return false;
    out = collider;
    return true;
}

struct ClosestRay : b2RayCastCallback {
    int32_t layerMask;
    RaycastHit2D hit;
    float ReportFixture(b2Fixture* fixture, b2Vec2 const& point, b2Vec2 const& normal, float fraction) override
    {
        Collider2D* collider = nullptr;
        if (!Selected(fixture, layerMask, collider))
            return -1; // ignore and go on
        hit.collider = collider;
        hit.point = { point.x, point.y };
        hit.normal = { normal.x, normal.y };
        hit.fraction = fraction;
        // Box2D reports hits in no set order. Shortening the ray to this hit means that a later
        // report can only be nearer, so the last one stored is the closest.
        return fraction; // clip the ray here
    }
};

struct PointQuery : b2QueryCallback {
    b2Vec2 point;
    int32_t layerMask;
    std::vector<Collider2D*> found;
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = nullptr;
        if (Selected(fixture, layerMask, collider) && fixture->TestPoint(point))
            found.push_back(collider);
        return true;
    }
};

}

Engine::Vector2 Physics2D::gravity()
{
    b2Vec2 g = World::Get().gravity;
    return { g.x, g.y };
}

void Physics2D::SetGravity(Engine::Vector2 gravity)
{
    auto& world = World::Get();
    world.gravity = { gravity.x, gravity.y };
    // Before the first body there is no world yet; the stored value is then used when it is made.
    if (world.world)
        world.world->SetGravity(world.gravity);
}

bool Physics2D::queriesHitTriggers()
{
    return World::Get().queriesHitTriggers;
}

void Physics2D::SetQueriesHitTriggers(bool hit)
{
    World::Get().queriesHitTriggers = hit;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Engine::Vector2 point, int32_t layerMask)
{
    auto& world = World::Get();
    if (!world.world || !std::isfinite(point.x) || !std::isfinite(point.y))
        return {};
    PointQuery query;
    query.point = { point.x, point.y };
    query.layerMask = layerMask;
    b2AABB box;
    box.lowerBound = query.point - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = query.point + b2Vec2(b2_linearSlop, b2_linearSlop);
    world.world->QueryAABB(&query, box);
    std::sort(query.found.begin(), query.found.end(), [](Collider2D* a, Collider2D* b) {
        float za = a->transform()->position().z, zb = b->transform()->position().z;
        if (za != zb)
            return za < zb;
        // Of two colliders at z 0 with serials 5 and 9, 9 comes first. Serials are unique, so
        // repeats of one collider end up side by side, as std::unique needs.
        return a->_serial > b->_serial;
    });
    query.found.erase(std::unique(query.found.begin(), query.found.end()), query.found.end());
    return query.found;
}

Collider2D* Physics2D::OverlapPoint(Engine::Vector2 point, int32_t layerMask)
{
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D Physics2D::Raycast(Engine::Vector2 origin, Engine::Vector2 direction, float distance, int32_t layerMask)
{
    RaycastHit2D hit;
    auto& world = World::Get();
    if (!world.world || !std::isfinite(origin.x) || !std::isfinite(origin.y) || std::isnan(distance) || distance < 0)
        return hit;
    float length = direction.Magnitude();
    if (length <= 0 || !std::isfinite(length)) {
        if (auto* collider = OverlapPoint(origin, layerMask)) {
            hit.collider = collider;
            hit.point = origin;
        }
        return hit;
    }
    // Shapes that contain the origin are hit at once, as a ray starting inside them.
    if (auto* inside = OverlapPoint(origin, layerMask)) {
        hit.collider = inside;
        hit.point = origin;
        // With no surface crossed, the normal is the unit vector back along the ray.
        hit.normal = direction * (-1.0f / length);
        return hit;
    }
    // Infinity becomes 200000, so the end point stays finite. Direction (3, 4) with distance 10
    // gives the unit (0.6, 0.8) and an end 6 and 8 away; a hit at fraction 0.25 then has distance
    // 2.5.
    float reach = std::min(distance, 2 * kWorldLimit);
    Engine::Vector2 unit = direction * (1.0f / length);
    ClosestRay ray;
    ray.layerMask = layerMask;
    b2Vec2 from { origin.x, origin.y };
    b2Vec2 to { origin.x + unit.x * reach, origin.y + unit.y * reach };
    world.world->RayCast(&ray, from, to);
    if (ray.hit)
        ray.hit.distance = ray.hit.fraction * reach;
    return ray.hit;
}

void Physics2D::Step()
{
    World::Get().Step();
}

void Physics2D::SyncTransforms()
{
    World::Get().Sync();
}

int Physics2D::bodyCount()
{
    auto& world = World::Get();
    return world.world ? world.world->GetBodyCount() : 0;
}

int Physics2D::touchingCount()
{
    // The index drops a pair as soon as its contact ends, while the touching list keeps dead slots
    // until the next report.
    return int(World::Get().touchIndex.size());
}

}
