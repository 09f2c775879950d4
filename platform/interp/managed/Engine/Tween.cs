using System;
using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>How a tween's progress over its time maps to its value's progress.</summary>
public enum Ease {
    /// <summary>Even speed.</summary>
    Linear = 1,
    /// <summary>Starts slowly (a quarter sine).</summary>
    InSine = 2,
    /// <summary>Ends slowly (a quarter sine).</summary>
    OutSine = 3,
    /// <summary>Starts and ends slowly (a half sine).</summary>
    InOutSine = 4,
    /// <summary>Starts slowly (t squared).</summary>
    InQuad = 5,
    /// <summary>Ends slowly (t squared); the default.</summary>
    OutQuad = 6,
    /// <summary>Starts and ends slowly (t squared).</summary>
    InOutQuad = 7,
    /// <summary>Starts slowly (t cubed).</summary>
    InCubic = 8,
    /// <summary>Ends slowly (t cubed).</summary>
    OutCubic = 9,
    /// <summary>Starts and ends slowly (t cubed).</summary>
    InOutCubic = 10,
}

/// <summary>Animates the size of UI rectangles over scaled game time, once per frame after the Update
/// calls. One tween per rectangle: a later one on the same rectangle replaces the running one. A tween
/// ends silently when its rectangle is destroyed.</summary>
public static class Tween {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SizeDeltaNative(long id, ref Vector2 to, float duration, int ease);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool KillNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool IsTweeningNative(long id);

    /// <summary>Moves <paramref name="rect"/>'s <see cref="RectTransform.sizeDelta"/> to <paramref name="to"/> in
    /// <paramref name="duration"/> seconds with <see cref="Ease.OutQuad"/>; 0 or less sets it at once.</summary>
    public static void SizeDelta(RectTransform rect, Vector2 to, float duration)
    {
        SizeDelta(rect, to, duration, Ease.OutQuad);
    }

    /// <summary>Moves <paramref name="rect"/>'s <see cref="RectTransform.sizeDelta"/> to <paramref name="to"/> in
    /// <paramref name="duration"/> seconds, eased; 0 or less sets it at once.</summary>
    /// <exception cref="ArgumentNullException">No rectangle.</exception>
    /// <exception cref="ArgumentException">A size or duration that is not a finite number, or an unknown ease.</exception>
    public static void SizeDelta(RectTransform rect, Vector2 to, float duration, Ease ease)
    {
        SizeDeltaNative(IdOf(rect), ref to, duration, (int)ease);
    }

    /// <summary>Stops the rectangle's tween where it is; false when none was running.</summary>
    public static bool Kill(RectTransform rect)
    {
        return KillNative(IdOf(rect));
    }

    /// <summary>Whether a tween of the rectangle is running.</summary>
    public static bool IsTweening(RectTransform rect)
    {
        return IsTweeningNative(IdOf(rect));
    }

    static long IdOf(RectTransform rect)
    {
        if ((object)rect == null)
            throw new ArgumentNullException("rect");
        return Object.IdOf(rect);
    }
}

}
