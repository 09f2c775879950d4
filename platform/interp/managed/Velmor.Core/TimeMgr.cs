using System;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;

namespace Velmor.Core {

/// <summary>The framework's awaitable delay in real time; the awaiting code continues on the main
/// thread.</summary>
public static class TimeMgr {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void DelayNative(int delayInMs, Action done);

    /// <summary>A task that completes after the given milliseconds of real time.</summary>
    public static Task Delay(int delayInMs)
    {
        var signal = new TaskCompletionSource<bool>();
        if (delayInMs <= 0) {
            signal.SetResult(true);
            return signal.Task;
        }
        DelayNative(delayInMs, () => signal.SetResult(true));
        return signal.Task;
    }
}

}
