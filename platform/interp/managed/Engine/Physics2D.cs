using System.Runtime.CompilerServices;

namespace Engine {

public enum RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 }

public enum ForceMode2D { Force = 0, Impulse = 1 }

// A body of the 2D physics world; the colliders on its object are its shapes.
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

    public RigidbodyType2D bodyType {
        get { return (RigidbodyType2D)GetBodyType(CheckedId()); }
        set { SetBodyType(CheckedId(), (int)value); }
    }

    public Vector2 velocity {
        get { Vector2 v; GetVector(CheckedId(), 0, out v); return v; }
        set { SetVelocity(CheckedId(), ref value); }
    }

    public Vector2 position {
        get { Vector2 v; GetVector(CheckedId(), 1, out v); return v; }
    }

    public float angularVelocity {
        get { return GetFloat(CheckedId(), AngularVelocity); }
        set { SetFloat(CheckedId(), AngularVelocity, value); }
    }

    public float gravityScale {
        get { return GetFloat(CheckedId(), GravityScale); }
        set { SetFloat(CheckedId(), GravityScale, value); }
    }

    public float mass {
        get { return GetFloat(CheckedId(), Mass); }
    }

    public void AddForce(Vector2 force)
    {
        AddForce(force, ForceMode2D.Force);
    }

    public void AddForce(Vector2 force, ForceMode2D mode)
    {
        AddForceNative(CheckedId(), ref force, (int)mode);
    }

    public void MovePosition(Vector2 position)
    {
        MovePositionNative(CheckedId(), ref position);
    }
}

// A shape of the 2D physics world.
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

    public bool isTrigger {
        get { return GetIsTrigger(CheckedId()); }
        set { SetIsTrigger(CheckedId(), value); }
    }

    // 0 to 31: ray casts and point queries select colliders by a mask of layers.
    public int layer {
        get { return GetLayer(CheckedId()); }
        set { SetLayer(CheckedId(), value); }
    }

    public Vector2 offset {
        get { Vector2 v; GetOffset(CheckedId(), out v); return v; }
        set { SetOffset(CheckedId(), ref value); }
    }

    public Rigidbody2D attachedRigidbody {
        get { return GetAttachedRigidbody(CheckedId()); }
    }

    public bool OverlapPoint(Vector2 point)
    {
        return OverlapPointNative(CheckedId(), ref point);
    }
}

public sealed class BoxCollider2D : Collider2D {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetSize(long id, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSize(long id, ref Vector2 value);

    public Vector2 size {
        get { Vector2 v; GetSize(CheckedId(), out v); return v; }
        set { SetSize(CheckedId(), ref value); }
    }
}

public sealed class CircleCollider2D : Collider2D {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetRadius(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetRadius(long id, float value);

    public float radius {
        get { return GetRadius(CheckedId()); }
        set { SetRadius(CheckedId(), value); }
    }
}

public sealed class PolygonCollider2D : Collider2D { }

public sealed class EdgeCollider2D : Collider2D { }

public struct ContactPoint2D {
    public Vector2 point;
    // Points away from the other collider.
    public Vector2 normal;
}

// What a collision notification carries; readable during the notification only.
public sealed class Collision2D : Object {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Component GetPart(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetRelativeVelocity(long id, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetContactCount(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetContactNative(long id, int index, out Vector2 point, out Vector2 normal);

    // The other object's collider.
    public Collider2D collider { get { return (Collider2D)GetPart(CheckedId(), 0); } }
    // The receiving object's collider.
    public Collider2D otherCollider { get { return (Collider2D)GetPart(CheckedId(), 1); } }
    public Rigidbody2D rigidbody { get { return (Rigidbody2D)GetPart(CheckedId(), 2); } }
    public Rigidbody2D otherRigidbody { get { return (Rigidbody2D)GetPart(CheckedId(), 3); } }
    public SceneObject gameObject { get { Collider2D c = collider; return c != null ? c.gameObject : null; } }

    public Vector2 relativeVelocity {
        get { Vector2 v; GetRelativeVelocity(CheckedId(), out v); return v; }
    }

    public int contactCount { get { return GetContactCount(CheckedId()); } }

    public ContactPoint2D GetContact(int index)
    {
        ContactPoint2D contact;
        GetContactNative(CheckedId(), index, out contact.point, out contact.normal);
        return contact;
    }
}

public struct RaycastHit2D {
    public Collider2D collider;
    public Vector2 point;
    public Vector2 normal;
    public float distance;
    public float fraction;

    public Transform transform { get { return collider != null ? collider.transform : null; } }
    public Rigidbody2D rigidbody { get { return collider != null ? collider.attachedRigidbody : null; } }

    public static implicit operator bool(RaycastHit2D hit)
    {
        return hit.collider != null;
    }
}

// Queries and settings of the 2D physics world.
public static class Physics2D {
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

    public static Vector2 gravity {
        get { Vector2 v; GetGravity(out v); return v; }
        set { SetGravity(ref value); }
    }

    public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction)
    {
        return Raycast(origin, direction, float.PositiveInfinity, AllLayers);
    }

    public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance)
    {
        return Raycast(origin, direction, distance, AllLayers);
    }

    // The first collider along the ray; a zero direction tests the origin point itself.
    public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask)
    {
        RaycastHit2D hit;
        hit.collider = RaycastNative(ref origin, ref direction, distance, layerMask, out hit.point, out hit.normal, out hit.distance, out hit.fraction);
        return hit;
    }

    public static Collider2D OverlapPoint(Vector2 point)
    {
        return OverlapPointNative(ref point, AllLayers);
    }

    public static Collider2D OverlapPoint(Vector2 point, int layerMask)
    {
        return OverlapPointNative(ref point, layerMask);
    }
}

}
