#pragma once

#include "platform/engine/objects/component.h"
#include "platform/engine/math_types.h"

#include <string>
#include <vector>

class b2Body;
class b2Fixture;

namespace Physics {

class Rigidbody2D;
class Physics2D;

namespace Detail {
struct World;
}

// A shape of the 2D physics world on a scene object. It belongs to the object's Rigidbody2D when
// there is one, else to a static body of its own at the object's transform. A trigger reports
// OnTriggerEnter2D / Stay / Exit (argument: the other collider) and stops nothing; other colliders
// report OnCollisionEnter2D / Stay / Exit (argument: a Collision2D) to the script components of
// both objects, after the fixed step in which the contact began, went on or ended. Shapes follow the
// object's scale when they are made or changed. A shape that is not valid (a size that is not
// finite or not positive, a polygon that is not convex, a position beyond the world's range) is
// reported once as an error naming the object and left out of the world. Main thread.
class Collider2D : public Engine::Behaviour {
public:
    ~Collider2D() override;

    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // The shape's centre relative to the object, in the object's local units.
    Engine::Vector2 offset() const { return _offset; }
    void SetOffset(Engine::Vector2 offset);
    // 0 to 31; ray casts and point queries select colliders by a mask of layers.
    int layer() const { return _layer; }
    void SetLayer(int layer);
    // Mass per unit of area for the body's mass.
    float density() const { return _density; }
    void SetDensity(float density);
    float friction() const { return _friction; }
    void SetFriction(float friction);
    float bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);

    // The Rigidbody2D this shape belongs to, or null.
    Rigidbody2D* attachedRigidbody() const;
    // Whether the world point lies inside the shape (false while it is not in the world).
    bool OverlapPoint(Engine::Vector2 point) const;
    // Whether the shape is in the world (made, valid, enabled and on an active object).
    bool inWorld() const { return _fixture != nullptr; }

protected:
    Collider2D();
    // Marks the shape for rebuilding at the next step.
    void Changed() { ++_version; }

private:
    friend struct Detail::World;
    friend class Physics2D;
    b2Fixture* _fixture = nullptr;
    b2Body* _ownBody = nullptr; // the static body when there is no Rigidbody2D
    Rigidbody2D* _builtOn = nullptr;
    Rigidbody2D* _rigidbody = nullptr; // cached; valid while _rigidbodyVersion is the world's
    uint64_t _rigidbodyVersion = 0;
    bool _isTrigger = false;
    Engine::Vector2 _offset;
    int _layer = 0;
    float _density = 1;
    float _friction = 0.4f;
    float _bounciness = 0;
    uint64_t _serial = 0; // creation order, for queries
    uint64_t _version = 1;
    uint64_t _builtVersion = 0;
    Engine::Vector3 _builtScale;
    // The version that was found invalid and reported, so that it is reported once.
    uint64_t _reportedVersion = 0;
    Engine::Vector3 _syncedPosition;
    Engine::Quaternion _syncedRotation;
};

class BoxCollider2D final : public Collider2D {
public:
    std::string_view TypeName() const override { return "Engine.BoxCollider2D"; }
    Engine::Vector2 size() const { return _size; }
    void SetSize(Engine::Vector2 size);

private:
    Engine::Vector2 _size { 1, 1 };
};

class CircleCollider2D final : public Collider2D {
public:
    std::string_view TypeName() const override { return "Engine.CircleCollider2D"; }
    float radius() const { return _radius; }
    void SetRadius(float radius);

private:
    float _radius = 0.5f;
};

// A convex polygon of 3 to 8 points in the object's local units.
class PolygonCollider2D final : public Collider2D {
public:
    std::string_view TypeName() const override { return "Engine.PolygonCollider2D"; }
    std::vector<Engine::Vector2> const& points() const { return _points; }
    void SetPoints(std::vector<Engine::Vector2> points);

private:
    std::vector<Engine::Vector2> _points { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f } };
};

// A line through 2 or more points (a chain of segments), without inside; it collides but its
// triggers report only crossings of a segment.
class EdgeCollider2D final : public Collider2D {
public:
    std::string_view TypeName() const override { return "Engine.EdgeCollider2D"; }
    std::vector<Engine::Vector2> const& points() const { return _points; }
    void SetPoints(std::vector<Engine::Vector2> points);

private:
    std::vector<Engine::Vector2> _points { { -0.5f, 0 }, { 0.5f, 0 } };
};

}
