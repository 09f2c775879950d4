using System.Runtime.CompilerServices;

namespace Engine {

// 16-bit PCM samples loaded from a bundle.
public sealed class AudioClip : Object {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInfo(long id, int which);

    public int channels { get { return GetInfo(CheckedId(), 0); } }
    public int frequency { get { return GetInfo(CheckedId(), 1); } }
    public int samples { get { return GetInfo(CheckedId(), 2); } }
    public float length { get { int f = frequency; return f > 0 ? (float)samples / f : 0f; } }
}

// Plays a clip, mixed with the other sources.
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

    public AudioClip clip {
        get { return GetClip(CheckedId()); }
        set { SetClip(CheckedId(), (object)value == null ? 0 : IdOf(value)); }
    }

    public float volume {
        get { return GetVolume(CheckedId()); }
        set { SetVolume(CheckedId(), value); }
    }

    public bool loop {
        get { return GetLoop(CheckedId()); }
        set { SetLoop(CheckedId(), value); }
    }

    public bool isPlaying { get { return GetIsPlaying(CheckedId()); } }

    public void Play() { PlayNative(CheckedId()); }
    public void Stop() { StopNative(CheckedId()); }
}

}
