using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>A view over a larger <see cref="content"/> inside <see cref="viewport"/>, moved by dragging and by the wheel.</summary>
public sealed class ScrollRect : UIBehaviour {
    /// <summary>How far the content may move.</summary>
    public enum MovementType {
        /// <summary>Anywhere.</summary>
        Unrestricted = 0,
        /// <summary>As <see cref="Clamped"/> here.</summary>
        Elastic = 1,
        /// <summary>Only as far as the content keeps covering the viewport.</summary>
        Clamped = 2,
    }

    const int Content = 0, Viewport = 1;
    const int Horizontal = 0, Vertical = 1;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern RectTransform GetRect(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetRect(long id, int which, long rect);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetAxis(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetAxis(long id, int which, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetMovementType(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetMovementType(long id, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetSensitivity(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSensitivity(long id, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetNormalizedPosition(long id, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetNormalizedPosition(long id, ref Vector2 value);

    /// <summary>The rectangle that moves.</summary>
    public RectTransform content {
        get { return GetRect(CheckedId(), Content); }
        set { SetRect(CheckedId(), Content, (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>The rectangle the content is seen through; the scroll view's own when null.</summary>
    public RectTransform viewport {
        get { return GetRect(CheckedId(), Viewport); }
        set { SetRect(CheckedId(), Viewport, (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>Whether the content moves along x.</summary>
    public bool horizontal {
        get { return GetAxis(CheckedId(), Horizontal); }
        set { SetAxis(CheckedId(), Horizontal, value); }
    }

    /// <summary>Whether the content moves along y.</summary>
    public bool vertical {
        get { return GetAxis(CheckedId(), Vertical); }
        set { SetAxis(CheckedId(), Vertical, value); }
    }

    /// <summary>How far the content may move.</summary>
    public MovementType movementType {
        get { return (MovementType)GetMovementType(CheckedId()); }
        set { SetMovementType(CheckedId(), (int)value); }
    }

    /// <summary>Pixels per step of the wheel.</summary>
    public float scrollSensitivity {
        get { return GetSensitivity(CheckedId()); }
        set { SetSensitivity(CheckedId(), value); }
    }

    /// <summary>The part of the content shown: (0, 0) its bottom-left, (1, 1) its top-right.</summary>
    public Vector2 normalizedPosition {
        get { Vector2 v; GetNormalizedPosition(CheckedId(), out v); return v; }
        set { SetNormalizedPosition(CheckedId(), ref value); }
    }

    /// <summary>The x of <see cref="normalizedPosition"/>.</summary>
    public float horizontalNormalizedPosition {
        get { return normalizedPosition.x; }
        set { Vector2 p = normalizedPosition; p.x = value; normalizedPosition = p; }
    }

    /// <summary>The y of <see cref="normalizedPosition"/>.</summary>
    public float verticalNormalizedPosition {
        get { return normalizedPosition.y; }
        set { Vector2 p = normalizedPosition; p.y = value; normalizedPosition = p; }
    }

    /// <summary>Raised with the new normalized position whenever the content moves.</summary>
    public UIEvent<Vector2> onValueChanged {
        get { return UIEventBase.Of<UIEvent<Vector2>>(this, 0); }
    }
}

}
