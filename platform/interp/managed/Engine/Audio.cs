using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>A sound loaded from a bundle: 16-bit PCM samples.</summary>
public sealed class AudioClip : Object {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInfo(long id, int which);

    /// <summary>The number of channels (1 mono, 2 stereo).</summary>
    public int channels { get { return GetInfo(CheckedId(), 0); } }
    /// <summary>The sample rate in Hz.</summary>
    public int frequency { get { return GetInfo(CheckedId(), 1); } }
    /// <summary>The number of samples per channel.</summary>
    public int samples { get { return GetInfo(CheckedId(), 2); } }
    /// <summary>The clip's length in seconds.</summary>
    public float length { get { int f = frequency; return f > 0 ? (float)samples / f : 0f; } }
}

/// <summary>Plays a clip on its scene object, mixed with the other sources.</summary>
public sealed class AudioSource : Behaviour {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern AudioClip GetClip(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetClip(long id, long clip);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetVolume(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetVolume(long id, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetLoop(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetLoop(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void PlayNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void StopNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetIsPlaying(long id);

    /// <summary>The clip this source plays.</summary>
    public AudioClip clip {
        get { return GetClip(CheckedId()); }
        set { SetClip(CheckedId(), (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>The source's volume, 0 to 1.</summary>
    public float volume {
        get { return GetVolume(CheckedId()); }
        set { SetVolume(CheckedId(), value); }
    }

    /// <summary>Whether the clip starts over when it ends.</summary>
    public bool loop {
        get { return GetLoop(CheckedId()); }
        set { SetLoop(CheckedId(), value); }
    }

    /// <summary>Whether the source is playing now.</summary>
    public bool isPlaying { get { return GetIsPlaying(CheckedId()); } }

    /// <summary>Plays the clip from its start.</summary>
    public void Play() { PlayNative(CheckedId()); }
    /// <summary>Stops playing.</summary>
    public void Stop() { StopNative(CheckedId()); }
}

}
