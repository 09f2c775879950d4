using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace Velmor.Core {

// The scheduler's per-frame calls, made from one managed loop per pass: the host keeps its lists,
// decides which items run and owns the slots; here each chosen slot's bound delegate is called, and
// the loop returns to the host as soon as a call changed something the host's choice depended on.
internal static class Dispatch {
    static Action[] s_table = new Action[256];

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ReportNative(string typeName, string message, string stackTrace);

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

    public static unsafe void Clear(IntPtr slots, int count)
    {
        int* slot = (int*)slots;
        for (int i = 0; i < count; i++) {
            if (slot[i] >= 0 && slot[i] < s_table.Length)
                s_table[slot[i]] = null;
        }
    }

    // Calls the delegates of `count` slots in order, skipping negative ones. Stops after a call that moved either version
    // away from its snapshot and returns how many slots it went through.
    public static unsafe int Run(IntPtr slots, int count, IntPtr hierarchy, long hierarchySnapshot, IntPtr scheduler, long schedulerSnapshot)
    {
        int* slot = (int*)slots;
        long* hierarchyVersion = (long*)hierarchy;
        long* schedulerVersion = (long*)scheduler;
        Action[] table = s_table;
        for (int i = 0; i < count; i++) {
            // A slot the host cleared while the loop ran: its item was removed.
            if (slot[i] < 0)
                continue;
            try {
                table[slot[i]]();
            } catch (Exception e) {
                Report(e);
            }
            if (*hierarchyVersion != hierarchySnapshot || *schedulerVersion != schedulerSnapshot)
                return i + 1;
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
