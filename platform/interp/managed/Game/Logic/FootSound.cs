using System.Runtime.CompilerServices;
using Engine;

namespace Game.Logic {

/// <summary>A footstep sound placed where the foot is; the newest one created is <see cref="Instance"/>.</summary>
public sealed class FootSound : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern FootSound GetInstanceNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern AudioSource GetAudioSourceNative(FootSound sound);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void PlayNative(FootSound sound, Transform obj);

    FootSound()
    {
    }

    /// <summary>The newest footstep sound of the scenes, or null when there is none.</summary>
    public static FootSound Instance {
        get { return GetInstanceNative(); }
    }

    /// <summary>The source that plays the step.</summary>
    public AudioSource audioSource {
        get { return GetAudioSourceNative(this); }
    }

    /// <summary>Moves this object to the position of <paramref name="obj"/> (stays where it is for null), then plays <see cref="audioSource"/>.</summary>
    public void PlayFootSound(Transform obj) { PlayNative(this, obj); }
}

}
