using System;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;

namespace Tolva {

// The content runtime's timed waits in frame time (advanced once per frame by its per-frame step).
public static class TimeAwaitHelper {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void AwaitTimeNative(float time, Action done);

    public static Task AwaitTime(float time)
    {
        var signal = new TaskCompletionSource<bool>();
        AwaitTimeNative(time, () => signal.SetResult(true));
        return signal.Task;
    }
}

}
