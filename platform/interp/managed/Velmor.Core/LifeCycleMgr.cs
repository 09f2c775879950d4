using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Velmor.Core {

// The lifecycle scheduler as interpreted code sees it: the host's one scheduler component and its
// per-frame tasks.
public sealed class LifeCycleMgr : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern LifeCycleMgr GetInstanceNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void AddUpdateTaskNative(Action action, Func<bool> condition, bool guarded, out Guid id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void RemoveUpdateTaskNative(ref Guid id);

    LifeCycleMgr()
    {
    }

    // The scheduler, or null before the host created it.
    public static LifeCycleMgr Instance {
        get { return GetInstanceNative(); }
    }

    public Guid AddUpdateTask(Action action)
    {
        Guid id;
        AddUpdateTaskNative(action, null, false, out id);
        return id;
    }

    public Guid AddUpdateTask(Action action, Func<bool> condition)
    {
        Guid id;
        AddUpdateTaskNative(action, condition, true, out id);
        return id;
    }

    public void RemoveUpdateItem(Guid id)
    {
        RemoveUpdateTaskNative(ref id);
    }
}

}
