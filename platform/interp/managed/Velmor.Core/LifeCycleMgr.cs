using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Velmor.Core {

/// <summary>The lifecycle scheduler as hot code sees it: the host's one scheduler component and its per-frame
/// tasks.</summary>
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

    /// <summary>The scheduler, or null before the host created it.</summary>
    public static LifeCycleMgr Instance {
        get { return GetInstanceNative(); }
    }

    /// <summary>Runs the action every frame until removed; returns its id.</summary>
    public Guid AddUpdateTask(Action action)
    {
        Guid id;
        AddUpdateTaskNative(action, null, false, out id);
        return id;
    }

    /// <summary>Runs the action every frame while the condition holds; returns its id.</summary>
    public Guid AddUpdateTask(Action action, Func<bool> condition)
    {
        Guid id;
        AddUpdateTaskNative(action, condition, true, out id);
        return id;
    }

    /// <summary>Stops the per-frame task with the given id.</summary>
    public void RemoveUpdateItem(Guid id)
    {
        RemoveUpdateTaskNative(ref id);
    }
}

}
