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
    static extern string AddUpdateTaskNative(Action action, Func<bool> condition, bool guarded);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void RemoveUpdateTaskNative(string id);

    LifeCycleMgr()
    {
    }

    // The scheduler, or null before the host created it.
    public static LifeCycleMgr Instance {
        get { return GetInstanceNative(); }
    }

    public Guid AddUpdateTask(Action action)
    {
        return new Guid(AddUpdateTaskNative(action, null, false));
    }

    public Guid AddUpdateTask(Action action, Func<bool> condition)
    {
        return new Guid(AddUpdateTaskNative(action, condition, true));
    }

    public void RemoveUpdateItem(Guid id)
    {
        RemoveUpdateTaskNative(id.ToString());
    }
}

}
