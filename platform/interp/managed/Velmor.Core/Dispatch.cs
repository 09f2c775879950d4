using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Velmor.Core {

// The scheduler's per-step calls, made from one managed loop per pass over the host's entry array
// (LifeCycleMgr::HotEntry): each item is tested at its own turn by the words the host keeps current
// (removal, the instance's pending bits, the owner's active word), and the loop hands back every
// item it cannot run itself, so the order is the list's. The host owns the slots.
// Forwarded notifications with one object (a trigger's other collider, a Collision2D) go through a
// table of their own: one crossing per call, straight to the bound method.
internal static class Dispatch {
    static Action[] s_table = new Action[256];
    static Action<object>[] s_notifications = new Action<object>[256];

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ReportNative(string typeName, string message, string stackTrace);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ReportOnNative(long context, string typeName, string message, string stackTrace);

    // Binds a parameterless method to its target in `slot`; false when it cannot be called as an
    // action (it returns a value or takes parameters).
    public static bool Set(int slot, object target, MethodInfo method)
    {
        Action action;
        try {
            action = (Action)Delegate.CreateDelegate(typeof(Action), target, method, false);
        } catch (Exception) {
            return false;
        }
        if (action == null)
            return false;
        if (slot >= s_table.Length) {
            int size = s_table.Length;
            while (size <= slot)
                size *= 2;
            Array.Resize(ref s_table, size);
        }
        s_table[slot] = action;
        return true;
    }

    // Binds a method taking one object of a reference type to its target in notification slot
    // `slot`; false for any other shape.
    public static bool SetNotification(int slot, object target, MethodInfo method)
    {
        Action<object> call;
        try {
            ParameterInfo[] parameters = method.GetParameters();
            if (parameters.Length != 1 || parameters[0].ParameterType.IsValueType || parameters[0].ParameterType.IsByRef || method.ReturnType != typeof(void))
                return false;
            MethodInfo wrap = typeof(Dispatch).GetMethod("Wrap", BindingFlags.NonPublic | BindingFlags.Static).MakeGenericMethod(parameters[0].ParameterType);
            call = (Action<object>)wrap.Invoke(null, new object[] { target, method });
        } catch (Exception) {
            return false;
        }
        if (call == null)
            return false;
        if (slot >= s_notifications.Length) {
            int size = s_notifications.Length;
            while (size <= slot)
                size *= 2;
            Array.Resize(ref s_notifications, size);
        }
        s_notifications[slot] = call;
        return true;
    }

    static Action<object> Wrap<T>(object target, MethodInfo method) where T : class
    {
        Action<T> typed = (Action<T>)Delegate.CreateDelegate(typeof(Action<T>), target, method, false);
        if (typed == null)
            return null;
        return argument => typed((T)argument);
    }

    public static unsafe void ClearNotifications(IntPtr slots, int count)
    {
        int* slot = (int*)slots;
        for (int i = 0; i < count; i++) {
            if (slot[i] >= 0 && slot[i] < s_notifications.Length)
                s_notifications[slot[i]] = null;
        }
    }

    // Calls the method in `slot` with `argument`; what it throws is logged against `context`.
    public static void Notify(int slot, object argument, long context)
    {
        try {
            s_notifications[slot](argument);
        } catch (Exception e) {
            try {
                ReportOnNative(context, e.GetType().FullName, e.Message, ScriptStack(e.StackTrace));
            } catch (Exception) {
                // The report itself failed (a broken exception); nothing more can be said about it.
            }
        }
    }

    // The script's frames only: the call's own way in through this class is left out.
    static string ScriptStack(string stack)
    {
        if (stack == null)
            return null;
        string[] lines = stack.Split('\n');
        var kept = new System.Text.StringBuilder();
        foreach (string line in lines) {
            if (line.Contains("Velmor.Core.Dispatch"))
                continue;
            if (kept.Length > 0)
                kept.Append('\n');
            kept.Append(line);
        }
        return kept.ToString();
    }

    public static unsafe void Clear(IntPtr slots, int count)
    {
        int* slot = (int*)slots;
        for (int i = 0; i < count; i++) {
            if (slot[i] >= 0 && slot[i] < s_table.Length)
                s_table[slot[i]] = null;
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    unsafe struct Entry {
        public ulong stamp;
        public int slot;
        public uint word;
        public uint bits;
        public byte removed;
    }

    const int NoMethod = -3;

    // Walks entries [from, count) and returns the index of the first one the host runs, or count.
    // The handler sits here, outside the loop: a method with one keeps the loop's locals on the stack.
    public static unsafe int Walk(IntPtr entries, IntPtr bits, IntPtr words, int from, int count, uint ignoreMask)
    {
        int at = from;
        for (;;) {
            try {
                return Loop((Entry**)entries, (uint**)bits, (ulong**)words, ref at, count, ignoreMask);
            } catch (Exception e) {
                Report(e);
                at++;
            }
        }
    }

    static unsafe int Loop(Entry** entries, uint** bits, ulong** words, ref int at, int count, uint ignoreMask)
    {
        // Slots are bound by the host outside the loop, so the table stays this one meanwhile.
        Action[] table = s_table;
        for (int i = at; i < count; i++) {
            // Read again for every item: a call may append to the list, create objects or instances.
            Entry* e = *entries + i;
            if (e->removed != 0 || ((*bits)[e->bits] & ignoreMask) != 0)
                continue;
            if (e->stamp == 0)
                return i;
            if ((*words)[e->word] != e->stamp)
                continue;
            int slot = e->slot;
            if (slot < 0) {
                if (slot == NoMethod)
                    continue;
                return i;
            }
            at = i;
            table[slot]();
        }
        return count;
    }

    static void Report(Exception e)
    {
        try {
            ReportNative(e.GetType().FullName, e.Message, e.StackTrace);
        } catch (Exception) {
            // The report itself failed (a broken exception); nothing more can be said about it.
        }
    }
}

}
