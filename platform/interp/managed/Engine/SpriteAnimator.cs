using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>Plays sprite clips on its object's sprite renderer: one state per clip, switched by name or by trigger.</summary>
public sealed class SpriteAnimator : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool PlayNative(long id, string state);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void TriggerNative(long id, string trigger, bool set);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetState(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetFloat(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSpeed(long id, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetApplyRootMotion(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetApplyRootMotion(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetDeltaPosition(long id, out Vector3 value);

    SpriteAnimator()
    {
    }

    /// <summary>Switches to the state of that name from its start; false (and an error logged) when there is none.</summary>
    public bool Play(string stateName) { return PlayNative(CheckedId(), stateName); }

    /// <summary>Sets a trigger: the first transition from the current state (or from any) that waits for it switches state at the next frame.</summary>
    public void SetTrigger(string name) { TriggerNative(CheckedId(), name, true); }

    /// <summary>Clears a trigger no transition has taken yet.</summary>
    public void ResetTrigger(string name) { TriggerNative(CheckedId(), name, false); }

    /// <summary>The current state's name; empty before any plays.</summary>
    public string currentState { get { return GetState(CheckedId()); } }

    /// <summary>Seconds into the current state's clip.</summary>
    public float time { get { return GetFloat(CheckedId(), 0); } }

    /// <summary>How fast the clips play: 1 as made, 0 paused.</summary>
    public float speed {
        get { return GetFloat(CheckedId(), 1); }
        set { SetSpeed(CheckedId(), value); }
    }

    /// <summary>Whether the clips' root motion moves the object (a script's OnAnimatorMove then moves it instead).</summary>
    public bool applyRootMotion {
        get { return GetApplyRootMotion(CheckedId()); }
        set { SetApplyRootMotion(CheckedId(), value); }
    }

    /// <summary>The root motion of the last frame, in world units.</summary>
    public Vector3 deltaPosition { get { Vector3 v; GetDeltaPosition(CheckedId(), out v); return v; } }
}

}
