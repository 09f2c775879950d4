using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>How a body moves in the 2D physics world.</summary>
public enum RigidbodyType2D {
    /// <summary>Falls, collides and is moved by forces.</summary>
    Dynamic = 0,
    /// <summary>Moved only by its velocity (or by script); forces and gravity do not act on it.</summary>
    Kinematic = 1,
    /// <summary>Does not move.</summary>
    Static = 2 }

/// <summary>How AddForce applies a force.</summary>
public enum ForceMode2D {
    /// <summary>A force applied over the next step (mass times units per second squared).</summary>
    Force = 0,
    /// <summary>An instant change of momentum.</summary>
    Impulse = 1 }

/// <summary>A body of the 2D physics world; the colliders on its object are its shapes.</summary>
public sealed class Rigidbody2D : Component {
    const int AngularVelocity = 0, GravityScale = 1, Mass = 2;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetBodyType(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetBodyType(long id, int type);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetVector(long id, int which, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetVelocity(long id, ref Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetFloat(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFloat(long id, int which, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void AddForceNative(long id, ref Vector2 force, int mode);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void MovePositionNative(long id, ref Vector2 position);

    /// <summary>How the body moves: dynamic, kinematic or static.</summary>
    public RigidbodyType2D bodyType {
        get { return (RigidbodyType2D)GetBodyType(CheckedId()); }
        set { SetBodyType(CheckedId(), (int)value); }
    }

    /// <summary>The body's linear velocity in units a second.</summary>
    public Vector2 velocity {
        get { Vector2 v; GetVector(CheckedId(), 0, out v); return v; }
        set { SetVelocity(CheckedId(), ref value); }
    }

    /// <summary>The body's position in the physics world.</summary>
    public Vector2 position {
        get { Vector2 v; GetVector(CheckedId(), 1, out v); return v; }
    }

    /// <summary>The body's turning speed in degrees a second.</summary>
    public float angularVelocity {
        get { return GetFloat(CheckedId(), AngularVelocity); }
        set { SetFloat(CheckedId(), AngularVelocity, value); }
    }

    /// <summary>How strongly gravity acts on the body (1 normal, 0 none).</summary>
    public float gravityScale {
        get { return GetFloat(CheckedId(), GravityScale); }
        set { SetFloat(CheckedId(), GravityScale, value); }
    }

    /// <summary>The body's mass, from its colliders' areas and density (1 without a collider).</summary>
    public float mass {
        get { return GetFloat(CheckedId(), Mass); }
    }

    /// <summary>Applies a force over the next step at the centre of mass (not to kinematic or static bodies).</summary>
    public void AddForce(Vector2 force)
    {
        AddForce(force, ForceMode2D.Force);
    }

    /// <summary>Applies a force or an impulse at the centre of mass (not to kinematic or static bodies).</summary>
    public void AddForce(Vector2 force, ForceMode2D mode)
    {
        AddForceNative(CheckedId(), ref force, (int)mode);
    }

    /// <summary>Moves a kinematic or dynamic body to the position during the next physics step.</summary>
    public void MovePosition(Vector2 position)
    {
        MovePositionNative(CheckedId(), ref position);
    }
}

/// <summary>A shape of the 2D physics world.</summary>
public class Collider2D : Behaviour {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetIsTrigger(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetIsTrigger(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetLayer(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetLayer(long id, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetOffset(long id, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetOffset(long id, ref Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Rigidbody2D GetAttachedRigidbody(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool OverlapPointNative(long id, ref Vector2 point);

    /// <summary>Whether the shape only reports overlaps (trigger notifications) instead of colliding.</summary>
    public bool isTrigger {
        get { return GetIsTrigger(CheckedId()); }
        set { SetIsTrigger(CheckedId(), value); }
    }

    /// <summary>The shape's layer, 0 to 31: ray casts and point queries select colliders by a mask of
    /// layers.</summary>
    public int layer {
        get { return GetLayer(CheckedId()); }
        set { SetLayer(CheckedId(), value); }
    }

    /// <summary>The shape's offset from its object's position.</summary>
    public Vector2 offset {
        get { Vector2 v; GetOffset(CheckedId(), out v); return v; }
        set { SetOffset(CheckedId(), ref value); }
    }

    /// <summary>The body this shape belongs to, or null.</summary>
    public Rigidbody2D attachedRigidbody {
        get { return GetAttachedRigidbody(CheckedId()); }
    }

    /// <summary>Whether the world point lies inside this shape.</summary>
    public bool OverlapPoint(Vector2 point)
    {
        return OverlapPointNative(CheckedId(), ref point);
    }
}

/// <summary>A rectangle shape of the 2D physics world.</summary>
public sealed class BoxCollider2D : Collider2D {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetSize(long id, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSize(long id, ref Vector2 value);

    /// <summary>The rectangle's width and height.</summary>
    public Vector2 size {
        get { Vector2 v; GetSize(CheckedId(), out v); return v; }
        set { SetSize(CheckedId(), ref value); }
    }
}

/// <summary>A circle shape of the 2D physics world.</summary>
public sealed class CircleCollider2D : Collider2D {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetRadius(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetRadius(long id, float value);

    /// <summary>The circle's radius.</summary>
    public float radius {
        get { return GetRadius(CheckedId()); }
        set { SetRadius(CheckedId(), value); }
    }
}

/// <summary>A polygon shape of the 2D physics world.</summary>
public sealed class PolygonCollider2D : Collider2D { }

/// <summary>A line-strip shape of the 2D physics world.</summary>
public sealed class EdgeCollider2D : Collider2D { }

/// <summary>One point where two colliders touch.</summary>
public struct ContactPoint2D {
    /// <summary>The contact point in world space.</summary>
    public Vector2 point;
    /// <summary>The contact normal; it points away from the other collider.</summary>
    public Vector2 normal;
}

/// <summary>What a collision notification carries; readable during the notification only.</summary>
public sealed class Collision2D : Object {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Component GetPart(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetRelativeVelocity(long id, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetContactCount(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetContactNative(long id, int index, out Vector2 point, out Vector2 normal);

    /// <summary>The other object's collider.</summary>
    public Collider2D collider { get { return (Collider2D)GetPart(CheckedId(), 0); } }
    /// <summary>The receiving object's collider.</summary>
    public Collider2D otherCollider { get { return (Collider2D)GetPart(CheckedId(), 1); } }
    /// <summary>The other object's body, or null.</summary>
    public Rigidbody2D rigidbody { get { return (Rigidbody2D)GetPart(CheckedId(), 2); } }
    /// <summary>The receiving object's body, or null.</summary>
    public Rigidbody2D otherRigidbody { get { return (Rigidbody2D)GetPart(CheckedId(), 3); } }
    /// <summary>The other object.</summary>
    public SceneObject gameObject { get { Collider2D c = collider; return c != null ? c.gameObject : null; } }

    /// <summary>The velocity of the two bodies against each other at the collision.</summary>
    public Vector2 relativeVelocity {
        get { Vector2 v; GetRelativeVelocity(CheckedId(), out v); return v; }
    }

    /// <summary>The number of contact points.</summary>
    public int contactCount { get { return GetContactCount(CheckedId()); } }

    /// <summary>The contact point at the index.</summary>
    public ContactPoint2D GetContact(int index)
    {
        ContactPoint2D contact;
        GetContactNative(CheckedId(), index, out contact.point, out contact.normal);
        return contact;
    }
}

/// <summary>What a ray cast found: the collider hit (null for none), where, and how far.</summary>
public struct RaycastHit2D {
    /// <summary>The collider hit, or null when the ray hit nothing.</summary>
    public Collider2D collider;
    /// <summary>The point hit, in world space.</summary>
    public Vector2 point;
    /// <summary>The surface normal at the point hit.</summary>
    public Vector2 normal;
    /// <summary>The distance from the ray's origin to the hit.</summary>
    public float distance;
    /// <summary>The hit's distance as a fraction of the ray's length.</summary>
    public float fraction;

    /// <summary>The transform of the collider hit, or null.</summary>
    public Transform transform { get { return collider != null ? collider.transform : null; } }
    /// <summary>The body of the collider hit, or null.</summary>
    public Rigidbody2D rigidbody { get { return collider != null ? collider.attachedRigidbody : null; } }

    /// <summary>Whether the ray hit something.</summary>
    public static implicit operator bool(RaycastHit2D hit)
    {
        return hit.collider != null;
    }
}

/// <summary>Queries and settings of the 2D physics world: ray casts, point tests, gravity.</summary>
public static class Physics2D {
    /// <summary>The layer mask that selects every layer.</summary>
    public const int AllLayers = -1;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Collider2D RaycastNative(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask,
        out Vector2 point, out Vector2 normal, out float hitDistance, out float fraction);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Collider2D OverlapPointNative(ref Vector2 point, int layerMask);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetGravity(out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetGravity(ref Vector2 value);

    /// <summary>The world's gravity in units a second squared.</summary>
    public static Vector2 gravity {
        get { Vector2 v; GetGravity(out v); return v; }
        set { SetGravity(ref value); }
    }

    /// <summary>The first collider along an endless ray, on any layer.</summary>
    public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction)
    {
        return Raycast(origin, direction, float.PositiveInfinity, AllLayers);
    }

    /// <summary>The first collider along the ray up to the distance, on any layer.</summary>
    public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance)
    {
        return Raycast(origin, direction, distance, AllLayers);
    }

    /// <summary>The first collider along the ray up to the distance on the mask's layers; a zero direction tests
    /// the origin point itself.</summary>
    public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask)
    {
        RaycastHit2D hit;
        hit.collider = RaycastNative(ref origin, ref direction, distance, layerMask, out hit.point, out hit.normal, out hit.distance, out hit.fraction);
        return hit;
    }

    /// <summary>A collider that contains the world point, on any layer, or null.</summary>
    public static Collider2D OverlapPoint(Vector2 point)
    {
        return OverlapPointNative(ref point, AllLayers);
    }

    /// <summary>A collider on the mask's layers that contains the world point, or null.</summary>
    public static Collider2D OverlapPoint(Vector2 point, int layerMask)
    {
        return OverlapPointNative(ref point, layerMask);
    }
}

}
