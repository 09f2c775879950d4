using System;
using System.Runtime.CompilerServices;

namespace Velmor.Core {

// Hands work to the main thread from any thread, optionally after a delay in game seconds.
public static class Loom {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void QueueNative(Action action, float time);

    public static void QueueOnMainThread(Action<object> action, object p)
    {
        QueueOnMainThread(action, p, 0f);
    }

    public static void QueueOnMainThread(Action<object> action, object p, float time)
    {
        QueueNative(action == null ? (Action)null : () => action(p), time);
    }

    public static void QueueOnMainThread(Action action, float time)
    {
        QueueNative(action, time);
    }

    public static void QueueOnMainThread(Action action)
    {
        QueueNative(action, 0f);
    }
}

}
