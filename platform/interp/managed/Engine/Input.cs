using System;
using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>The keys Input reads, numbered as the engine numbers them; typed characters arrive as text.</summary>
public enum KeyCode {
    /// <summary>No key.</summary>
    None = 0,
    /// <summary>Backspace.</summary>
    Backspace = 1,
    /// <summary>Tab.</summary>
    Tab = 2,
    /// <summary>Return.</summary>
    Return = 3,
    /// <summary>Escape.</summary>
    Escape = 4,
    /// <summary>The space bar.</summary>
    Space = 5,
    /// <summary>Delete.</summary>
    Delete = 6,
    /// <summary>The up arrow.</summary>
    UpArrow = 7,
    /// <summary>The down arrow.</summary>
    DownArrow = 8,
    /// <summary>The right arrow.</summary>
    RightArrow = 9,
    /// <summary>The left arrow.</summary>
    LeftArrow = 10,
    /// <summary>Home.</summary>
    Home = 11,
    /// <summary>End.</summary>
    End = 12,
    /// <summary>Enter of the keypad.</summary>
    KeypadEnter = 13,
    /// <summary>The key A.</summary>
    A = 14,
    /// <summary>The key B.</summary>
    B = 15,
    /// <summary>The key C.</summary>
    C = 16,
    /// <summary>The key D.</summary>
    D = 17,
    /// <summary>The key E.</summary>
    E = 18,
    /// <summary>The key F.</summary>
    F = 19,
    /// <summary>The key G.</summary>
    G = 20,
    /// <summary>The key H.</summary>
    H = 21,
    /// <summary>The key I.</summary>
    I = 22,
    /// <summary>The key J.</summary>
    J = 23,
    /// <summary>The key K.</summary>
    K = 24,
    /// <summary>The key L.</summary>
    L = 25,
    /// <summary>The key M.</summary>
    M = 26,
    /// <summary>The key N.</summary>
    N = 27,
    /// <summary>The key O.</summary>
    O = 28,
    /// <summary>The key P.</summary>
    P = 29,
    /// <summary>The key Q.</summary>
    Q = 30,
    /// <summary>The key R.</summary>
    R = 31,
    /// <summary>The key S.</summary>
    S = 32,
    /// <summary>The key T.</summary>
    T = 33,
    /// <summary>The key U.</summary>
    U = 34,
    /// <summary>The key V.</summary>
    V = 35,
    /// <summary>The key W.</summary>
    W = 36,
    /// <summary>The key X.</summary>
    X = 37,
    /// <summary>The key Y.</summary>
    Y = 38,
    /// <summary>The key Z.</summary>
    Z = 39,
    /// <summary>The digit 0 of the main keys.</summary>
    Alpha0 = 40,
    /// <summary>The digit 1 of the main keys.</summary>
    Alpha1 = 41,
    /// <summary>The digit 2 of the main keys.</summary>
    Alpha2 = 42,
    /// <summary>The digit 3 of the main keys.</summary>
    Alpha3 = 43,
    /// <summary>The digit 4 of the main keys.</summary>
    Alpha4 = 44,
    /// <summary>The digit 5 of the main keys.</summary>
    Alpha5 = 45,
    /// <summary>The digit 6 of the main keys.</summary>
    Alpha6 = 46,
    /// <summary>The digit 7 of the main keys.</summary>
    Alpha7 = 47,
    /// <summary>The digit 8 of the main keys.</summary>
    Alpha8 = 48,
    /// <summary>The digit 9 of the main keys.</summary>
    Alpha9 = 49,
    /// <summary>The left Shift.</summary>
    LeftShift = 50,
    /// <summary>The right Shift.</summary>
    RightShift = 51,
    /// <summary>The left Ctrl.</summary>
    LeftControl = 52,
    /// <summary>The right Ctrl.</summary>
    RightControl = 53,
    /// <summary>The left Alt.</summary>
    LeftAlt = 54,
    /// <summary>The right Alt.</summary>
    RightAlt = 55,
}

/// <summary>Where a touch is in its life.</summary>
public enum TouchPhase {
    /// <summary>The finger touched the screen this frame.</summary>
    Began = 0,
    /// <summary>It moved this frame.</summary>
    Moved = 1,
    /// <summary>It is down and did not move this frame.</summary>
    Stationary = 2,
    /// <summary>It left the screen this frame.</summary>
    Ended = 3,
}

/// <summary>One finger on the screen.</summary>
public struct Touch {
    /// <summary>The finger's id, the same from its Began to its Ended.</summary>
    public int fingerId;
    /// <summary>Its position in screen pixels, origin bottom-left, y up.</summary>
    public Vector2 position;
    /// <summary>Where it is in its life.</summary>
    public TouchPhase phase;
}

/// <summary>The frame's input: keys, mouse buttons and position, touches and the axes a 2D game reads.</summary>
/// <remarks>
/// Fed by the window, the scripted input (see the README's "Scripted input") and tests alike. The state
/// changes once per frame; a key pressed and released within one frame reads as down and up in that frame
/// without being held. Main thread.
/// </remarks>
public static class Input {
    const int Held = 0, Down = 1, Up = 2;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetKeyState(int key, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetButtonState(int button, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetMouse(int which, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetMousePresent();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetTouchCount();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetTouchNative(int index, out int fingerId, out Vector2 position, out int phase);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetAxisNative(string axisName, bool raw);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetInputString();

    /// <summary>Whether the key is held this frame.</summary>
    public static bool GetKey(KeyCode key) { return GetKeyState((int)key, Held); }

    /// <summary>Whether the key went down this frame.</summary>
    public static bool GetKeyDown(KeyCode key) { return GetKeyState((int)key, Down); }

    /// <summary>Whether the key went up this frame.</summary>
    public static bool GetKeyUp(KeyCode key) { return GetKeyState((int)key, Up); }

    /// <summary>Whether the mouse button (0 left, 1 right, 2 middle) is held this frame; false for another number.</summary>
    public static bool GetMouseButton(int button) { return GetButtonState(button, Held); }

    /// <summary>Whether the mouse button went down this frame.</summary>
    public static bool GetMouseButtonDown(int button) { return GetButtonState(button, Down); }

    /// <summary>Whether the mouse button went up this frame.</summary>
    public static bool GetMouseButtonUp(int button) { return GetButtonState(button, Up); }

    /// <summary>The mouse's position in screen pixels, origin bottom-left, y up (z is 0).</summary>
    public static Vector3 mousePosition {
        get { Vector2 v; GetMouse(0, out v); return new Vector3(v.x, v.y, 0); }
    }

    /// <summary>The wheel's steps this frame, y up.</summary>
    public static Vector2 mouseScrollDelta {
        get { Vector2 v; GetMouse(1, out v); return v; }
    }

    /// <summary>Whether a mouse has reported a position.</summary>
    public static bool mousePresent {
        get { return GetMousePresent(); }
    }

    /// <summary>The text typed this frame.</summary>
    public static string inputString {
        get { return GetInputString(); }
    }

    /// <summary>The number of fingers on the screen this frame (those that ended this frame included).</summary>
    public static int touchCount {
        get { return GetTouchCount(); }
    }

    /// <summary>The touch at <paramref name="index"/>, from 0 to <see cref="touchCount"/> - 1.</summary>
    /// <exception cref="ArgumentOutOfRangeException">For another index.</exception>
    public static Touch GetTouch(int index)
    {
        if (index < 0 || index >= touchCount)
            throw new ArgumentOutOfRangeException("index", "Index out of bounds.");
        Touch touch;
        int phase;
        GetTouchNative(index, out touch.fingerId, out touch.position, out phase);
        touch.phase = (TouchPhase)phase;
        return touch;
    }

    /// <summary>"Horizontal" (left and right arrows, A and D) or "Vertical" (down and up arrows, S and W), from -1 to 1, smoothed: it moves towards the keys' value by 3 a second and back to 0 by 3 a second.</summary>
    /// <exception cref="ArgumentException">For another axis name.</exception>
    public static float GetAxis(string axisName) { return GetAxisNative(axisName, false); }

    /// <summary>The axis as the keys held this frame give it: -1, 0 or 1.</summary>
    /// <exception cref="ArgumentException">For another axis name.</exception>
    public static float GetAxisRaw(string axisName) { return GetAxisNative(axisName, true); }
}

}
