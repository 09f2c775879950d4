#include "platform/engine/component_registry.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace Physics {

namespace {

using nlohmann::json;

json const* Field(json const& fields, char const* name)
{
    auto found = fields.find(name);
    return found == fields.end() ? nullptr : &*found;
}

float Number(json const& v, char const* name)
{
    if (!v.is_number())
        throw std::runtime_error(std::string("\"") + name + "\" must be a number");
    return v.get<float>();
}

Engine::Vector2 Vector(json const& v, char const* name)
{
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw std::runtime_error(std::string("\"") + name + "\" must be an array of two numbers");
    return { v[0].get<float>(), v[1].get<float>() };
}

// Points are capped: a shape never needs more, and a scene file must not make us allocate freely.
constexpr size_t kMaxPoints = 1024;

std::vector<Engine::Vector2> Points(json const& v, char const* name)
{
    if (!v.is_array() || v.size() > kMaxPoints)
        throw std::runtime_error(std::string("\"") + name + "\" must be an array of at most " + std::to_string(kMaxPoints) + " points");
    std::vector<Engine::Vector2> points;
    for (auto const& point : v)
        points.push_back(Vector(point, name));
    return points;
}

json ToJson(Engine::Vector2 v)
{
    return json::array({ v.x, v.y });
}

void ReadCommon(Collider2D& c, json const& fields)
{
    if (auto* v = Field(fields, "isTrigger")) {
        if (!v->is_boolean())
            throw std::runtime_error("\"isTrigger\" must be true or false");
        c.SetIsTrigger(v->get<bool>());
    }
    if (auto* v = Field(fields, "offset"))
        c.SetOffset(Vector(*v, "offset"));
    if (auto* v = Field(fields, "layer")) {
        if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 31)
            throw std::runtime_error("\"layer\" must be an integer from 0 to 31");
        c.SetLayer(v->get<int>());
    }
    if (auto* v = Field(fields, "density"))
        c.SetDensity(Number(*v, "density"));
    if (auto* v = Field(fields, "friction"))
        c.SetFriction(Number(*v, "friction"));
    if (auto* v = Field(fields, "bounciness"))
        c.SetBounciness(Number(*v, "bounciness"));
}

void WriteCommon(Collider2D const& c, json& fields)
{
    fields["isTrigger"] = c.isTrigger();
    fields["offset"] = ToJson(c.offset());
    fields["layer"] = c.layer();
    fields["density"] = c.density();
    fields["friction"] = c.friction();
    fields["bounciness"] = c.bounciness();
}

template<typename T>
void RegisterCollider(char const* name, void (*read)(T&, json const&), void (*write)(T const&, json&))
{
    Engine::ComponentRegistry::Register<T>(
        name,
        [read](T& c, json const& fields, Engine::FieldReader&) {
            ReadCommon(c, fields);
            read(c, fields);
        },
        [write](T const& c, json& fields, Engine::FieldWriter&) {
            WriteCommon(c, fields);
            write(c, fields);
        });
}

}

void Physics2D::RegisterComponents()
{
    Engine::ComponentRegistry::Register<Rigidbody2D>(
        "Engine.Rigidbody2D",
        [](Rigidbody2D& r, json const& fields, Engine::FieldReader&) {
            if (auto* v = Field(fields, "bodyType")) {
                if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 2)
                    throw std::runtime_error("\"bodyType\" must be 0 (dynamic), 1 (kinematic) or 2 (static)");
                r.SetBodyType(RigidbodyType2D(v->get<int>()));
            }
            if (auto* v = Field(fields, "velocity"))
                r.SetVelocity(Vector(*v, "velocity"));
            if (auto* v = Field(fields, "angularVelocity"))
                r.SetAngularVelocity(Number(*v, "angularVelocity"));
            if (auto* v = Field(fields, "gravityScale"))
                r.SetGravityScale(Number(*v, "gravityScale"));
            if (auto* v = Field(fields, "freezeRotation")) {
                if (!v->is_boolean())
                    throw std::runtime_error("\"freezeRotation\" must be true or false");
                r.SetFreezeRotation(v->get<bool>());
            }
        },
        [](Rigidbody2D const& r, json& fields, Engine::FieldWriter&) {
            fields["bodyType"] = int(r.bodyType());
            fields["velocity"] = ToJson(r.velocity());
            fields["angularVelocity"] = r.angularVelocity();
            fields["gravityScale"] = r.gravityScale();
            fields["freezeRotation"] = r.freezeRotation();
        });
    RegisterCollider<BoxCollider2D>(
        "Engine.BoxCollider2D",
        [](BoxCollider2D& c, json const& fields) {
            if (auto* v = Field(fields, "size"))
                c.SetSize(Vector(*v, "size"));
        },
        [](BoxCollider2D const& c, json& fields) { fields["size"] = ToJson(c.size()); });
    RegisterCollider<CircleCollider2D>(
        "Engine.CircleCollider2D",
        [](CircleCollider2D& c, json const& fields) {
            if (auto* v = Field(fields, "radius"))
                c.SetRadius(Number(*v, "radius"));
        },
        [](CircleCollider2D const& c, json& fields) { fields["radius"] = c.radius(); });
    RegisterCollider<PolygonCollider2D>(
        "Engine.PolygonCollider2D",
        [](PolygonCollider2D& c, json const& fields) {
            if (auto* v = Field(fields, "points"))
                c.SetPoints(Points(*v, "points"));
        },
        [](PolygonCollider2D const& c, json& fields) {
            fields["points"] = json::array();
            for (auto p : c.points())
                fields["points"].push_back(ToJson(p));
        });
    RegisterCollider<EdgeCollider2D>(
        "Engine.EdgeCollider2D",
        [](EdgeCollider2D& c, json const& fields) {
            if (auto* v = Field(fields, "points"))
                c.SetPoints(Points(*v, "points"));
        },
        [](EdgeCollider2D const& c, json& fields) {
            fields["points"] = json::array();
            for (auto p : c.points())
                fields["points"].push_back(ToJson(p));
        });
}

}
