using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>The engine's clocks, in seconds: frame times, game time and its scale, and the frame count.</summary>
public static class Time {
    // Which clock a read takes.
    const int DeltaTime = 0, UnscaledDeltaTime = 1, FixedDeltaTime = 2, TimeNow = 3, UnscaledTime = 4,
        TimeScale = 5, RealtimeSinceStartup = 6, FixedTime = 7, MaximumDeltaTime = 8;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float Get(int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void Set(int which, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern long GetFrameCount();

    /// <summary>The scaled time the current frame stands for.</summary>
    public static float deltaTime { get { return Get(DeltaTime); } }
    /// <summary>The current frame's time, not scaled by timeScale.</summary>
    public static float unscaledDeltaTime { get { return Get(UnscaledDeltaTime); } }
    /// <summary>The interval of the fixed (physics) steps.</summary>
    public static float fixedDeltaTime { get { return Get(FixedDeltaTime); } set { Set(FixedDeltaTime, value); } }
    /// <summary>The most time one frame may stand for; longer frames are cut to it.</summary>
    public static float maximumDeltaTime { get { return Get(MaximumDeltaTime); } set { Set(MaximumDeltaTime, value); } }
    /// <summary>The scaled game time since the start.</summary>
    public static float time { get { return Get(TimeNow); } }
    /// <summary>The game time of the latest fixed step.</summary>
    public static float fixedTime { get { return Get(FixedTime); } }
    /// <summary>The game time since the start, not scaled by timeScale.</summary>
    public static float unscaledTime { get { return Get(UnscaledTime); } }
    /// <summary>How fast game time runs against real time: 1 normal, 0 paused.</summary>
    public static float timeScale { get { return Get(TimeScale); } set { Set(TimeScale, value); } }
    /// <summary>The real time since the start.</summary>
    public static float realtimeSinceStartup { get { return Get(RealtimeSinceStartup); } }
    /// <summary>The number of frames run since the start.</summary>
    public static int frameCount { get { return (int)GetFrameCount(); } }
}

}
