using System;
using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>The transform of a UI object: a rectangle placed against its parent's rectangle.</summary>
/// <remarks>
/// The anchors span a part of the parent's rectangle (0..1 on each axis), <see cref="sizeDelta"/> adds to
/// that span and <see cref="Transform.anchoredPosition"/> moves the pivot from the anchors' reference
/// point. Units are canvas units.
/// </remarks>
public sealed class RectTransform : Transform {
    const int AnchorMin = 0, AnchorMax = 1, SizeDelta = 2, Pivot = 3;

    /// <summary>The two axes of a rectangle.</summary>
    public enum Axis {
        /// <summary>Along x.</summary>
        Horizontal = 0,
        /// <summary>Along y.</summary>
        Vertical = 1,
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetVector2(long id, int which, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetVector2(long id, int which, ref Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetRect(long id, out Rect value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSizeNative(long id, int axis, float size);

    Vector2 Read(int which)
    {
        Vector2 v;
        GetVector2(CheckedId(), which, out v);
        return v;
    }

    void Write(int which, Vector2 v)
    {
        SetVector2(CheckedId(), which, ref v);
    }

    /// <summary>The lower-left anchor as a fraction of the parent's rectangle.</summary>
    public Vector2 anchorMin {
        get { return Read(AnchorMin); }
        set { Write(AnchorMin, value); }
    }

    /// <summary>The upper-right anchor as a fraction of the parent's rectangle.</summary>
    public Vector2 anchorMax {
        get { return Read(AnchorMax); }
        set { Write(AnchorMax, value); }
    }

    /// <summary>What the rectangle adds to the span of its anchors, in canvas units; its size when the anchors meet.</summary>
    public Vector2 sizeDelta {
        get { return Read(SizeDelta); }
        set { Write(SizeDelta, value); }
    }

    /// <summary>The point the rectangle is placed and scaled about, as a fraction of its own size.</summary>
    public Vector2 pivot {
        get { return Read(Pivot); }
        set { Write(Pivot, value); }
    }

    /// <summary>The rectangle in its own space (origin at the pivot), sized against the parent's rectangle.</summary>
    public Rect rect {
        get { Rect r; GetRect(CheckedId(), out r); return r; }
    }

    /// <summary>Sets the size along one axis, keeping the anchors.</summary>
    /// <param name="axis">The axis to size.</param>
    /// <param name="size">The size in canvas units.</param>
    public void SetSizeWithCurrentAnchors(Axis axis, float size)
    {
        SetSizeNative(CheckedId(), (int)axis, size);
    }
}

}
