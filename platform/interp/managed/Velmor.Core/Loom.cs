using System;
using System.Runtime.CompilerServices;

namespace Velmor.Core {

/// <summary>Hands work to the main thread from any thread, optionally after a delay in game seconds.</summary>
public static class Loom {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void QueueNative(Action action, float time);

    /// <summary>Runs the action with its argument on the main thread at the next frame.</summary>
    public static void QueueOnMainThread(Action<object> action, object p)
    {
        QueueOnMainThread(action, p, 0f);
    }

    /// <summary>Runs the action with its argument on the main thread after the given game seconds.</summary>
    public static void QueueOnMainThread(Action<object> action, object p, float time)
    {
        QueueNative(action == null ? (Action)null : () => action(p), time);
    }

    /// <summary>Runs the action on the main thread after the given game seconds.</summary>
    public static void QueueOnMainThread(Action action, float time)
    {
        QueueNative(action, time);
    }

    /// <summary>Runs the action on the main thread at the next frame.</summary>
    public static void QueueOnMainThread(Action action)
    {
        QueueNative(action, 0f);
    }
}

}
