/*
 * Keeps a body's settings in members and mirrors them into Box2D. Setters store the value and,
 * once the b2Body exists, pass it on as well; the velocity getters ask the live body first, since
 * simulation changes it without touching the members. Forces given before there is a body, and
 * move targets, wait in members for the world.
 */
#include "platform/physics/rigidbody_2d.h"

#include "platform/physics/physics_world.h"

namespace Physics {

using Detail::World;

Rigidbody2D::Rigidbody2D()
{
    World::Get().bodies.push_back(this);
    // Colliders cache the body they found; a changed count makes them look again and notice this
    // one.
    ++World::Get().bodiesVersion;
}

Rigidbody2D::~Rigidbody2D()
{
    World::Get().Forget(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type)
{
    _bodyType = type;
    if (_body) {
        b2BodyType b2Type = type == RigidbodyType2D::Dynamic ? b2_dynamicBody : type == RigidbodyType2D::Kinematic ? b2_kinematicBody : b2_staticBody;
        _body->SetType(b2Type);
    }
}

Engine::Vector2 Rigidbody2D::velocity() const
{
    if (!_body)
        return _velocity;
    b2Vec2 v = _body->GetLinearVelocity();
    return { v.x, v.y };
}

void Rigidbody2D::SetVelocity(Engine::Vector2 velocity)
{
    _velocity = velocity;
    if (_body)
        _body->SetLinearVelocity({ velocity.x, velocity.y });
}

float Rigidbody2D::angularVelocity() const
{
    // Box2D works in radians: pi / 2 per second reads as 90 degrees.
    return _body ? _body->GetAngularVelocity() * 180.0f / b2_pi : _angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    _angularVelocity = degreesPerSecond;
    if (_body)
        _body->SetAngularVelocity(degreesPerSecond * b2_pi / 180.0f);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    _gravityScale = scale;
    if (_body)
        _body->SetGravityScale(scale);
}

void Rigidbody2D::SetFreezeRotation(bool freeze)
{
    _freezeRotation = freeze;
    if (_body)
        _body->SetFixedRotation(freeze);
}

float Rigidbody2D::mass() const
{
    // Can be 0: Box2D gives static and kinematic bodies no mass.
    return _body && _body->GetFixtureList() ? _body->GetMass() : 1.0f;
}

Engine::Vector2 Rigidbody2D::position() const
{
    if (_body) {
        b2Vec2 p = _body->GetPosition();
        return { p.x, p.y };
    }
    return { _syncedPosition.x, _syncedPosition.y };
}

void Rigidbody2D::AddForce(Engine::Vector2 force, ForceMode2D mode)
{
    if (_body) {
        if (mode == ForceMode2D::Impulse)
            _body->ApplyLinearImpulseToCenter({ force.x, force.y }, true);
        else
            _body->ApplyForceToCenter({ force.x, force.y }, true);
        return;
    }
    // Summed, so impulses (1, 0) and (2, 0) become (3, 0). Forces stay apart because their effect
    // depends on the step's length.
    auto& pending = mode == ForceMode2D::Impulse ? _pendingImpulse : _pendingForce;
    pending = pending + force;
}

void Rigidbody2D::MovePosition(Engine::Vector2 position)
{
    // The flag is needed because (0, 0) is a valid target; a later call replaces the earlier one.
    _hasMoveTarget = true;
    _moveTarget = position;
}

}
