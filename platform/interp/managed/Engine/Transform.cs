using System.Runtime.CompilerServices;

namespace Engine {

// A scene object's node in the hierarchy: local and world position, rotation and scale.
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

    public Vector3 localPosition {
        get { return Read(LocalPosition); }
        set { Write(LocalPosition, value); }
    }

    public Vector3 localScale {
        get { return Read(LocalScale); }
        set { Write(LocalScale, value); }
    }

    public Vector3 position {
        get { return Read(Position); }
        set { Write(Position, value); }
    }

    public Vector3 lossyScale {
        get { return Read(LossyScale); }
    }

    // The position of a UI rectangle against its anchors (zero, and not written, for a transform
    // that is not a rectangle's).
    public Vector2 anchoredPosition {
        get { return Read(AnchoredPosition); }
        set { Write(AnchoredPosition, value); }
    }

    public Quaternion localRotation {
        get {
            Quaternion q;
            GetRotation(CheckedId(), LocalRotation, out q);
            return q;
        }
        set { SetRotationNative(CheckedId(), LocalRotation, ref value); }
    }

    public Quaternion rotation {
        get {
            Quaternion q;
            GetRotation(CheckedId(), Rotation, out q);
            return q;
        }
        set { SetRotationNative(CheckedId(), Rotation, ref value); }
    }

    public Transform parent {
        get { return GetParent(CheckedId()); }
        set { SetParent(value); }
    }

    public void SetParent(Transform parent)
    {
        SetParent(parent, true);
    }

    public void SetParent(Transform parent, bool worldPositionStays)
    {
        SetParentNative(CheckedId(), (object)parent == null ? 0 : IdOf(parent), worldPositionStays);
    }

    public int childCount {
        get { return GetChildCount(CheckedId()); }
    }

    public Transform GetChild(int index)
    {
        Transform child = GetChildNative(CheckedId(), index);
        if ((object)child == null)
            throw new System.ArgumentOutOfRangeException("index", "Transform child out of bounds");
        return child;
    }

    public Transform Find(string path)
    {
        return FindNative(CheckedId(), path);
    }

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
