using System.Runtime.CompilerServices;
using Engine;

namespace Game.Global {

/// <summary>The debug switch of a build, set in the scene; the newest one created is <see cref="Instance"/>.</summary>
public sealed class DevelopStateConfig : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern DevelopStateConfig GetInstanceNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetIsDebug(DevelopStateConfig config);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetIsDebug(DevelopStateConfig config, bool value);

    DevelopStateConfig()
    {
    }

    /// <summary>The newest debug switch of the scenes, or null when there is none.</summary>
    public static DevelopStateConfig Instance {
        get { return GetInstanceNative(); }
    }

    /// <summary>Whether this build runs with its debug aids.</summary>
    public bool isDebug {
        get { return GetIsDebug(this); }
        set { SetIsDebug(this, value); }
    }

    /// <summary>Always false: the game never runs inside an editor here.</summary>
    public bool IsEditor {
        get { return false; }
    }
}

}
