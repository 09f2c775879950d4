using System.Runtime.CompilerServices;

/// <summary>The boot controller as hot code sees it: whether the hot assembly loaded, and the hot
/// reload.</summary>
public static class InitVelmor {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void HotReloadNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetSuccess();

    /// <summary>Whether the hot assembly loaded and started.</summary>
    public static bool Success {
        get { return GetSuccess(); }
    }

    /// <summary>Tears all hot state down and starts over from the first scene.</summary>
    public static void HotReload()
    {
        HotReloadNative();
    }
}
