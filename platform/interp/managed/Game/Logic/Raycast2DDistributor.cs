using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Game.Logic {

/// <summary>Turns taps into events (a press and a release at the same pixel; a drag is none); the newest one created is <see cref="Instance"/>.</summary>
public sealed class Raycast2DDistributor : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Raycast2DDistributor GetInstanceNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Camera GetCamera(Raycast2DDistributor distributor);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetCamera(Raycast2DDistributor distributor, Camera camera);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetPress(Raycast2DDistributor distributor, out Vector3 downPos, out bool isPressed);

    Raycast2DDistributor()
    {
    }

    /// <summary>The newest tap distributor of the scenes, or null when there is none.</summary>
    public static Raycast2DDistributor Instance {
        get { return GetInstanceNative(); }
    }

    /// <summary>The camera that turns the tap's screen point into a world point.</summary>
    public Camera currentCamera {
        get { return GetCamera(this); }
        set { SetCamera(this, value); }
    }

    /// <summary>Raised on a tap with the scene object of the front 2D collider under it (after <see cref="raycastWithWorldPoint"/>); not raised when the tap hits no collider.</summary>
    public event Action<SceneObject> raycastEvent {
        add { EventRelay.Add(this, GameEvent.Raycast, value); }
        remove { EventRelay.Remove(this, GameEvent.Raycast, value); }
    }

    /// <summary>Raised on every tap with the camera's world point of it, first.</summary>
    public event Action<Vector3> raycastWithWorldPoint {
        add { EventRelay.Add(this, GameEvent.RaycastWorldPoint, value); }
        remove { EventRelay.Remove(this, GameEvent.RaycastWorldPoint, value); }
    }

    /// <summary>The screen position of the last press.</summary>
    public Vector3 downPos { get { Vector3 at; bool pressed; GetPress(this, out at, out pressed); return at; } }

    /// <summary>Whether a press is waiting for its release.</summary>
    public bool isPressed { get { Vector3 at; bool pressed; GetPress(this, out at, out pressed); return pressed; } }
}

}
