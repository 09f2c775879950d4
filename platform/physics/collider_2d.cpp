/*
 * Keeps each collider listed in the physics world from construction to destruction and turns
 * setter calls into changes there. Shape, offset, density and trigger changes raise the version,
 * so the next sync builds the fixture anew, while friction and bounciness are written straight
 * into a live fixture. The point test asks that fixture, so it answers false until one is built.
 */
#include "platform/physics/collider_2d.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"

#include <utility>

namespace Physics {

using Detail::World;

namespace {
uint64_t NextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}
}

Collider2D::Collider2D()
    : _serial(NextSerial())
{
    World::Get().colliders.push_back(this);
}

Collider2D::~Collider2D()
{
    World::Get().Forget(*this);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    _isTrigger = trigger;
    Changed();
}

void Collider2D::SetOffset(Engine::Vector2 offset)
{
    _offset = offset;
    Changed();
}

void Collider2D::SetLayer(int layer)
{
    // Clamps, so 40 becomes 31 and -3 becomes 0. Queries shift a bit by this value and read it
    // live, so no rebuild is needed.
    _layer = layer < 0 ? 0 : layer > 31 ? 31 : layer;
}

void Collider2D::SetDensity(float density)
{
    _density = density;
    Changed();
}

void Collider2D::SetFriction(float friction)
{
    _friction = friction;
    if (_fixture)
        _fixture->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness)
{
    _bounciness = bounciness;
    if (_fixture)
        _fixture->SetRestitution(bounciness);
}

Rigidbody2D* Collider2D::attachedRigidbody() const
{
    return World::Get().BodyOf(const_cast<Collider2D&>(*this));
}

bool Collider2D::OverlapPoint(Engine::Vector2 point) const
{
    return _fixture && _fixture->TestPoint({ point.x, point.y });
}

void BoxCollider2D::SetSize(Engine::Vector2 size)
{
    _size = size;
    Changed();
}

void CircleCollider2D::SetRadius(float radius)
{
    _radius = radius;
    Changed();
}

void PolygonCollider2D::SetPoints(std::vector<Engine::Vector2> points)
{
    _points = std::move(points);
    Changed();
}

void EdgeCollider2D::SetPoints(std::vector<Engine::Vector2> points)
{
    _points = std::move(points);
    Changed();
}

}
