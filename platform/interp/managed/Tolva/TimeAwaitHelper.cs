using System;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;

namespace Tolva {

/// <summary>Timed waits for hot code, counted in game frame time (advanced once per frame by the content runtime's per-frame step).</summary>
public static class TimeAwaitHelper {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void AwaitTimeNative(float time, Action done);

    /// <summary>A task that completes once the given seconds of frame time have passed.</summary>
    public static Task AwaitTime(float time)
    {
        var signal = new TaskCompletionSource<bool>();
        AwaitTimeNative(time, () => signal.SetResult(true));
        return signal.Task;
    }
}

}
