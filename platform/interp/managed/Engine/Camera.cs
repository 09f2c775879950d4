using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>An orthographic 2D camera: what the world's sprites are seen through.</summary>
public sealed class Camera : Behaviour {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetOrthographicSize(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetOrthographicSize(long id, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ScreenToWorld(long id, ref Vector3 screen, out Vector3 world);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void WorldToScreen(long id, ref Vector3 world, out Vector3 screen);

    Camera()
    {
    }

    /// <summary>Half the height of the world the camera sees, in world units; more than 0.</summary>
    public float orthographicSize {
        get { return GetOrthographicSize(CheckedId()); }
        set { SetOrthographicSize(CheckedId(), value); }
    }

    /// <summary>The world point under a screen pixel (origin bottom-left, the screen's current size); z is 0.</summary>
    public Vector3 ScreenToWorldPoint(Vector3 position)
    {
        Vector3 world;
        ScreenToWorld(CheckedId(), ref position, out world);
        return world;
    }

    /// <summary>The screen pixel (origin bottom-left) a world point is drawn at; z is 0.</summary>
    public Vector3 WorldToScreenPoint(Vector3 position)
    {
        Vector3 screen;
        WorldToScreen(CheckedId(), ref position, out screen);
        return screen;
    }
}

}
