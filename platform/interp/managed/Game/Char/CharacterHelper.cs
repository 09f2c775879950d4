using System.Runtime.CompilerServices;
using Engine;

namespace Game.Char {

/// <summary>A character's renderer, animator, audio source and named sounds, set in the scene.</summary>
public sealed class CharacterHelper : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Object GetPart(CharacterHelper helper, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern AudioClip GetClipWithNameNative(CharacterHelper helper, string key);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void PlayNamedNative(CharacterHelper helper, string key);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void PlayLaterNative(CharacterHelper helper, float seconds);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void StopPlayNative(CharacterHelper helper);

    CharacterHelper()
    {
    }

    /// <summary>The character's sprite renderer, or null when the scene sets none.</summary>
    public SpriteRenderer GetSpriteRenderer() { return (SpriteRenderer)GetPart(this, 0); }

    /// <summary>The character's animator, or null when the scene sets none.</summary>
    public SpriteAnimator GetAnimator() { return (SpriteAnimator)GetPart(this, 1); }

    /// <summary>The character's audio source, or null when the scene sets none.</summary>
    public AudioSource GetAudioSource() { return (AudioSource)GetPart(this, 2); }

    /// <summary>The clip of the first named sound called exactly <paramref name="key"/>; null when there is none.</summary>
    public AudioClip GetClipWithName(string key) { return GetClipWithNameNative(this, key); }

    /// <summary>The audio source's clip becomes the named one (none when no sound has that name), then it plays.</summary>
    public void Play(string key) { PlayNamedNative(this, key); }

    /// <summary>After <paramref name="r"/> seconds of game time, plays whatever clip the source holds then.</summary>
    public void Play(float r) { PlayLaterNative(this, r); }

    /// <summary>Stops the audio source and clears its clip.</summary>
    public void StopPlay() { StopPlayNative(this); }
}

}
