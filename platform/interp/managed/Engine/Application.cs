using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>The running application: its frame rate, its version and folders, and quitting.</summary>
public static class Application {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetTargetFrameRate();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetTargetFrameRate(int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetText(int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void QuitNative();

    /// <summary>Frames a second the run loop keeps; -1 (the default) for its own rate, 60. Values up to 0 read back as -1, above 1000 as 1000.</summary>
    public static int targetFrameRate {
        get { return GetTargetFrameRate(); }
        set { SetTargetFrameRate(value); }
    }

    /// <summary>Ends the run after the current frame; the scenes then close as on any end.</summary>
    public static void Quit() { QuitNative(); }

    /// <summary>Always false: the game never runs inside an editor here.</summary>
    public static bool isEditor { get { return false; } }

    /// <summary>The application's version, from its settings.</summary>
    public static string version { get { return GetText(0); } }

    /// <summary>The writable data folder of the device (downloads and settings).</summary>
    public static string persistentDataPath { get { return GetText(1); } }

    /// <summary>The read-only folder of the shipped content.</summary>
    public static string streamingAssetsPath { get { return GetText(2); } }
}

}
