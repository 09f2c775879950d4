using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>The root of a screen-space UI: its rectangle is the whole screen divided by its scale.</summary>
/// <remarks>
/// Canvases draw in ascending <see cref="sortingOrder"/>, equal orders in hierarchy order; later draws
/// on top and is hit first.
/// </remarks>
public sealed class Canvas : UIBehaviour {
    const int MatchWidthOrHeight = 0, ScaleFactor = 1;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetReferenceResolution(long id, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetReferenceResolution(long id, ref Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetFloat(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFloat(long id, int which, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetSortingOrder(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSortingOrder(long id, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetOverrideSorting(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetOverrideSorting(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetIsRootCanvas(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Canvas GetRootCanvas(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetScaleFor(long id, int width, int height);

    /// <summary>The screen size the layout was made for; zero keeps one canvas unit per pixel times <see cref="scaleFactor"/>.</summary>
    public Vector2 referenceResolution {
        get { Vector2 v; GetReferenceResolution(CheckedId(), out v); return v; }
        set { SetReferenceResolution(CheckedId(), ref value); }
    }

    /// <summary>With a reference resolution: 0 scales with the width, 1 with the height, between them a blend.</summary>
    public float matchWidthOrHeight {
        get { return GetFloat(CheckedId(), MatchWidthOrHeight); }
        set { SetFloat(CheckedId(), MatchWidthOrHeight, value); }
    }

    /// <summary>Pixels per canvas unit without a reference resolution.</summary>
    public float scaleFactor {
        get { return GetFloat(CheckedId(), ScaleFactor); }
        set { SetFloat(CheckedId(), ScaleFactor, value); }
    }

    /// <summary>The place of this canvas among the root canvases; higher draws later, on top.</summary>
    public int sortingOrder {
        get { return GetSortingOrder(CheckedId()); }
        set { SetSortingOrder(CheckedId(), value); }
    }

    /// <summary>Whether a nested canvas takes its own place by <see cref="sortingOrder"/> instead of drawing with its parent.</summary>
    public bool overrideSorting {
        get { return GetOverrideSorting(CheckedId()); }
        set { SetOverrideSorting(CheckedId(), value); }
    }

    /// <summary>Whether no enabled canvas is above this one.</summary>
    public bool isRootCanvas {
        get { return GetIsRootCanvas(CheckedId()); }
    }

    /// <summary>The root canvas, or the nearest nested canvas that overrides sorting: the one this draws with.</summary>
    public Canvas rootCanvas {
        get { return GetRootCanvas(CheckedId()); }
    }

    /// <summary>Pixels per canvas unit on a screen of the given size.</summary>
    /// <param name="width">Screen width in pixels.</param>
    /// <param name="height">Screen height in pixels.</param>
    public float ScaleFor(int width, int height)
    {
        return GetScaleFor(CheckedId(), width, height);
    }
}

/// <summary>Clips the graphics of its object and of its children to its rectangle, for drawing and for hits.</summary>
public sealed class RectMask2D : UIBehaviour {
}

}
