using System.Runtime.CompilerServices;

namespace Engine {

// The engine's clocks, in seconds.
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

    public static float deltaTime { get { return Get(DeltaTime); } }
    public static float unscaledDeltaTime { get { return Get(UnscaledDeltaTime); } }
    public static float fixedDeltaTime { get { return Get(FixedDeltaTime); } set { Set(FixedDeltaTime, value); } }
    public static float maximumDeltaTime { get { return Get(MaximumDeltaTime); } set { Set(MaximumDeltaTime, value); } }
    public static float time { get { return Get(TimeNow); } }
    public static float fixedTime { get { return Get(FixedTime); } }
    public static float unscaledTime { get { return Get(UnscaledTime); } }
    public static float timeScale { get { return Get(TimeScale); } set { Set(TimeScale, value); } }
    public static float realtimeSinceStartup { get { return Get(RealtimeSinceStartup); } }
    public static int frameCount { get { return (int)GetFrameCount(); } }
}

}
