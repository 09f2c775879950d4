using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Game.Logic {

/// <summary>Relays an animation event to its listeners, then to the calls the scene configured.</summary>
public sealed class AnimationEventDistributor : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ExcuteNative(AnimationEventDistributor distributor);

    AnimationEventDistributor()
    {
    }

    /// <summary>Raised by each <see cref="Excute"/>, before the configured calls.</summary>
    public event Action animEvent {
        add { EventRelay.Add(this, GameEvent.Anim, value); }
        remove { EventRelay.Remove(this, GameEvent.Anim, value); }
    }

    /// <summary>What the animation events call: raises animEvent, then the configured calls.</summary>
    public void Excute() { ExcuteNative(this); }
}

}
