using System.Runtime.CompilerServices;
using Engine;
using Engine.UI;

namespace Game.UI {

/// <summary>A one-line notice, hidden until <see cref="Display"/>; the last one created is <see cref="Instance"/>.</summary>
public sealed class NoticePanel : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern NoticePanel GetInstanceNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void DisplayNative(NoticePanel self, string msg);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Text GetContent(NoticePanel self);

    NoticePanel()
    {
    }

    /// <summary>The last notice panel created, or null when there is none.</summary>
    public static NoticePanel Instance {
        get { return GetInstanceNative(); }
    }

    /// <summary>The text the message goes to.</summary>
    public Text content { get { return GetContent(this); } }

    /// <summary>Shows the panel with <paramref name="msg"/>.</summary>
    public void Display(string msg)
    {
        DisplayNative(this, msg);
    }
}

}
