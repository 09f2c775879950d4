/*
 * Binds the 2D body and collider types to named fields for the component registry. Each field is a
 * getter and setter pair handed to the IO object, so a value set through it takes the same path as
 * one set from code, with its version bump or live fixture update. Layer, body type and the number
 * of points are checked here first and refused with a FieldError, before the setter runs.
 */
#include "platform/engine/fields/component_fields.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"

#include <string>
#include <vector>

namespace Physics {

namespace {

// Points are capped: a shape never needs more, and a scene file must not make us allocate freely.
constexpr size_t kMaxPoints = 1024;

// Throws before SetPoints is reached, so the collider keeps its old points: 1024 pass, 1025 do
// not. The narrower limits, such as 3 to 8 for a polygon, are checked when the shape is built.
std::vector<Engine::Vector2> CappedPoints(std::vector<Engine::Vector2> points)
{
    if (points.size() > kMaxPoints)
        throw Engine::FieldError("must hold at most " + std::to_string(kMaxPoints) + " points");
    return points;
}

template<typename IO>
void CommonFields(IO& io, Collider2D& c)
{
    io.template Property<bool>("isTrigger", [&] { return c.isTrigger(); }, [&](bool v) { c.SetIsTrigger(v); });
    io.template Property<Engine::Vector2>("offset", [&] { return c.offset(); }, [&](Engine::Vector2 v) { c.SetOffset(v); });
    io.template Property<int>("layer", [&] { return c.layer(); }, [&](int v) {
        // Stricter than SetLayer, which would silently turn 40 into 31; here the value is refused
        // and the layer stays as it was.
        if (v < 0 || v > 31)
            throw Engine::FieldError("must be an integer from 0 to 31");
        c.SetLayer(v);
    });
    io.template Property<float>("density", [&] { return c.density(); }, [&](float v) { c.SetDensity(v); });
    io.template Property<float>("friction", [&] { return c.friction(); }, [&](float v) { c.SetFriction(v); });
    io.template Property<float>("bounciness", [&] { return c.bounciness(); }, [&](float v) { c.SetBounciness(v); });
}

}

template<typename IO>
void Fields(IO& io, Rigidbody2D& r)
{
    io.template Property<int>("bodyType", [&] { return int(r.bodyType()); }, [&](int v) {
        // Checked before the cast, so that no number outside the three kinds reaches the body as
        // an enum value.
        if (v < 0 || v > 2)
            throw Engine::FieldError("must be 0 (dynamic), 1 (kinematic) or 2 (static)");
        r.SetBodyType(RigidbodyType2D(v));
    });
    io.template Property<Engine::Vector2>("velocity", [&] { return r.velocity(); }, [&](Engine::Vector2 v) { r.SetVelocity(v); });
    io.template Property<float>("angularVelocity", [&] { return r.angularVelocity(); }, [&](float v) { r.SetAngularVelocity(v); });
    io.template Property<float>("gravityScale", [&] { return r.gravityScale(); }, [&](float v) { r.SetGravityScale(v); });
    io.template Property<bool>("freezeRotation", [&] { return r.freezeRotation(); }, [&](bool v) { r.SetFreezeRotation(v); });
}

template<typename IO>
void Fields(IO& io, BoxCollider2D& c)
{
    CommonFields(io, c);
    io.template Property<Engine::Vector2>("size", [&] { return c.size(); }, [&](Engine::Vector2 v) { c.SetSize(v); });
}

template<typename IO>
void Fields(IO& io, CircleCollider2D& c)
{
    CommonFields(io, c);
    io.template Property<float>("radius", [&] { return c.radius(); }, [&](float v) { c.SetRadius(v); });
}

template<typename IO>
void Fields(IO& io, PolygonCollider2D& c)
{
    CommonFields(io, c);
    io.template Property<std::vector<Engine::Vector2>>("points", [&] { return c.points(); }, [&](std::vector<Engine::Vector2> v) { c.SetPoints(CappedPoints(std::move(v))); });
}

template<typename IO>
void Fields(IO& io, EdgeCollider2D& c)
{
    CommonFields(io, c);
    io.template Property<std::vector<Engine::Vector2>>("points", [&] { return c.points(); }, [&](std::vector<Engine::Vector2> v) { c.SetPoints(CappedPoints(std::move(v))); });
}

// Each collider is registered under the same string that its TypeName returns, so a rename has to
// touch both places.
void Physics2D::RegisterComponents()
{
    Engine::RegisterComponent<Rigidbody2D>("Engine.Rigidbody2D");
    Engine::RegisterComponent<BoxCollider2D>("Engine.BoxCollider2D");
    Engine::RegisterComponent<CircleCollider2D>("Engine.CircleCollider2D");
    Engine::RegisterComponent<PolygonCollider2D>("Engine.PolygonCollider2D");
    Engine::RegisterComponent<EdgeCollider2D>("Engine.EdgeCollider2D");
}

}
