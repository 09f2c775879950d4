using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Game {

/// <summary>The end of a one-shot animation: raises AnimationFinishEvent, then hides its object.</summary>
public sealed class FootInMain : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void AnimationFinishNative(FootInMain finish);

    FootInMain()
    {
    }

    /// <summary>Raised by each <see cref="AnimationFinish"/>, before the object hides.</summary>
    public event Action AnimationFinishEvent {
        add { EventRelay.Add(this, GameEvent.AnimationFinish, value); }
        remove { EventRelay.Remove(this, GameEvent.AnimationFinish, value); }
    }

    /// <summary>What the clip's last animation event calls: raises AnimationFinishEvent, then hides this object.</summary>
    public void AnimationFinish() { AnimationFinishNative(this); }
}

}
