using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>A scene object's node in the hierarchy: local and world position, rotation and scale, parent and
/// children.</summary>
public class Transform : Component {
    // Which value an accessor reads or writes.
    internal const int LocalPosition = 0, LocalScale = 1, Position = 2, LossyScale = 3, AnchoredPosition = 4;
    internal const int LocalRotation = 0, Rotation = 1;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetVector(long id, int which, out Vector3 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetVector(long id, int which, ref Vector3 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetRotation(long id, int which, out Quaternion value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetRotationNative(long id, int which, ref Quaternion value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Transform GetParent(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetParentNative(long id, long parent, bool worldPositionStays);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetChildCount(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Transform GetChildNative(long id, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Transform FindNative(long id, string path);

    Vector3 Read(int which)
    {
        Vector3 v;
        GetVector(CheckedId(), which, out v);
        return v;
    }

    void Write(int which, Vector3 v)
    {
        SetVector(CheckedId(), which, ref v);
    }

    /// <summary>The position relative to the parent.</summary>
    public Vector3 localPosition {
        get { return Read(LocalPosition); }
        set { Write(LocalPosition, value); }
    }

    /// <summary>The scale relative to the parent.</summary>
    public Vector3 localScale {
        get { return Read(LocalScale); }
        set { Write(LocalScale, value); }
    }

    /// <summary>The position in world space.</summary>
    public Vector3 position {
        get { return Read(Position); }
        set { Write(Position, value); }
    }

    /// <summary>The scale in world space (read only).</summary>
    public Vector3 lossyScale {
        get { return Read(LossyScale); }
    }

    /// <summary>The position of a UI rectangle against its anchors (zero, and not written, for a transform that
    /// is not a rectangle's).</summary>
    public Vector2 anchoredPosition {
        get { return Read(AnchoredPosition); }
        set { Write(AnchoredPosition, value); }
    }

    /// <summary>The rotation relative to the parent.</summary>
    public Quaternion localRotation {
        get {
            Quaternion q;
            GetRotation(CheckedId(), LocalRotation, out q);
            return q;
        }
        set { SetRotationNative(CheckedId(), LocalRotation, ref value); }
    }

    /// <summary>The rotation in world space.</summary>
    public Quaternion rotation {
        get {
            Quaternion q;
            GetRotation(CheckedId(), Rotation, out q);
            return q;
        }
        set { SetRotationNative(CheckedId(), Rotation, ref value); }
    }

    /// <summary>The parent node, or null at the root; setting it keeps the world placement.</summary>
    public Transform parent {
        get { return GetParent(CheckedId()); }
        set { SetParent(value); }
    }

    /// <summary>Moves this node under the parent (null for the root), keeping its world placement.</summary>
    public void SetParent(Transform parent)
    {
        SetParent(parent, true);
    }

    /// <summary>Moves this node under the parent; with worldPositionStays false it keeps its local placement
    /// instead.</summary>
    public void SetParent(Transform parent, bool worldPositionStays)
    {
        SetParentNative(CheckedId(), (object)parent == null ? 0 : IdOf(parent), worldPositionStays);
    }

    /// <summary>The number of direct children.</summary>
    public int childCount {
        get { return GetChildCount(CheckedId()); }
    }

    /// <summary>The direct child at the index.</summary>
    public Transform GetChild(int index)
    {
        Transform child = GetChildNative(CheckedId(), index);
        if ((object)child == null)
            throw new System.ArgumentOutOfRangeException("index", "Transform child out of bounds");
        return child;
    }

    /// <summary>The child of that name, or the descendant at a path of names separated by '/'; null when absent.</summary>
    public Transform Find(string path)
    {
        return FindNative(CheckedId(), path);
    }

    /// <summary>The topmost node of this hierarchy.</summary>
    public Transform root {
        get {
            Transform t = this;
            for (Transform p = t.parent; (object)p != null; p = p.parent)
                t = p;
            return t;
        }
    }
}

}
