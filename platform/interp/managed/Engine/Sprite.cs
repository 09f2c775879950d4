using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>A rectangle of a texture, loaded from a bundle; it reads as null once its bundle is unloaded.</summary>
public sealed class Sprite : Object {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetRect(long id, out Rect value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetPivot(long id, out Vector2 value);

    /// <summary>The sprite's rectangle in its texture, in pixels.</summary>
    public Rect rect {
        get { Rect r; GetRect(CheckedId(), out r); return r; }
    }

    /// <summary>The sprite's pivot as a fraction of its rectangle.</summary>
    public Vector2 pivot {
        get { Vector2 v; GetPivot(CheckedId(), out v); return v; }
    }
}

}
