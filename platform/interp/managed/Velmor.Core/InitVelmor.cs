using System.Runtime.CompilerServices;

// The boot controller as interpreted code sees it: whether the hot assembly loaded, and the hot
// reload that tears all hot state down and starts over from the first scene.
public static class InitVelmor {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void HotReloadNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetSuccess();

    public static bool Success {
        get { return GetSuccess(); }
    }

    public static void HotReload()
    {
        HotReloadNative();
    }
}
