using System;
using System.Runtime.CompilerServices;
using Engine;
using Engine.UI;

namespace Game.UI {

/// <summary>A panel that closes when its own background is clicked (not a child such as its content) or
/// when its close button is: raises <see cref="clickCloseEvent"/>, then hides the panel.</summary>
public sealed class ClickClose : UIBehaviour {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ClickCloseBtnClickNative(ClickClose self);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Button GetCloseBtn(ClickClose self);

    ClickClose()
    {
    }

    /// <summary>Raised before the panel hides.</summary>
    public event Action clickCloseEvent {
        add { EventRelay.Add(this, GameEvent.ClickClose, value); }
        remove { EventRelay.Remove(this, GameEvent.ClickClose, value); }
    }

    /// <summary>The close button, or null.</summary>
    public Button closeBtn { get { return GetCloseBtn(this); } }

    /// <summary>Raises <see cref="clickCloseEvent"/> and hides the panel, whatever was clicked.</summary>
    public void ClickCloseBtnClick()
    {
        ClickCloseBtnClickNative(this);
    }
}

}
