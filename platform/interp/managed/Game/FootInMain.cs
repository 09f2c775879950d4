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

    /// <summary>What the clip's last animation event calls: raises AnimationFinishEvent, then hides this object.</summary>
    public void AnimationFinish() { AnimationFinishNative(this); }
}

}
