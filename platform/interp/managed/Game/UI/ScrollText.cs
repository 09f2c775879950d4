using System.Runtime.CompilerServices;
using Engine;
using Engine.UI;

namespace UI {

/// <summary>A marquee text: when the laid-out <see cref="text"/> is wider than <see cref="scrollRect"/>, it
/// shows <see cref="mask"/> and moves <see cref="main"/> left by <see cref="speed"/> every 0.02 s, starting
/// again from the right. Every enable starts over from <see cref="text"/>.</summary>
public sealed class ScrollText : ScriptComponent {
    const int Main = 0, Temp = 1;
    const int ScrollRect = 0, MainRect = 1, Mask = 2, TempRect = 3;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetText(ScrollText self);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetText(ScrollText self, string value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetFloat(ScrollText self, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSpeed(ScrollText self, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetIsScrolled(ScrollText self);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Text GetTextElement(ScrollText self, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern RectTransform GetRectField(ScrollText self, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ExecuteInEditorNative(ScrollText self);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void RestartNative(ScrollText self, bool move);

    ScrollText()
    {
    }

    /// <summary>The text shown; takes effect at the next enable.</summary>
    public string text {
        get { return GetText(this); }
        set { SetText(this, value); }
    }

    /// <summary>Canvas units moved per step (one step per 0.02 s, at most one per frame).</summary>
    public float speed {
        get { return GetFloat(this, 0); }
        set { SetSpeed(this, value); }
    }

    /// <summary>Half the width of <see cref="mainRect"/> once scrolling: the text runs from +origin to -origin.</summary>
    public float origin {
        get { return GetFloat(this, 1); }
    }

    /// <summary>Whether the text was too wide for its area at the last set-up, and so scrolls.</summary>
    public bool isScrolled {
        get { return GetIsScrolled(this); }
    }

    /// <summary>The text element that scrolls.</summary>
    public Text main { get { return GetTextElement(this, Main); } }
    /// <summary>The copy of <see cref="main"/>, with its text and style.</summary>
    public Text temp { get { return GetTextElement(this, Temp); } }
    /// <summary>The visible area.</summary>
    public RectTransform scrollRect { get { return GetRectField(this, ScrollRect); } }
    /// <summary>The rectangle of <see cref="main"/>.</summary>
    public RectTransform mainRect { get { return GetRectField(this, MainRect); } }
    /// <summary>The clipping mask; its object is shown only while scrolling.</summary>
    public RectTransform mask { get { return GetRectField(this, Mask); } }
    /// <summary>The rectangle of <see cref="temp"/>.</summary>
    public RectTransform tempRect { get { return GetRectField(this, TempRect); } }

    /// <summary>Places the text as the set-up does: origin = half of <see cref="mainRect"/>'s width, its
    /// anchored position (origin, its height).</summary>
    public void ExecuteInEditor()
    {
        ExecuteInEditorNative(this);
    }

    /// <summary>Starts the set-up again (it waits for the end of the frame, then starts the move).</summary>
    public void Active()
    {
        RestartNative(this, false);
    }

    /// <summary>Starts the move routine again from the text's place now.</summary>
    public void Move()
    {
        RestartNative(this, true);
    }
}

}
