using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Engine;
using Object = Engine.Object;

namespace Game {

// The managed listeners of the game components' events, by component and event. The native event
// gets one listener per component and event, which calls Raise; the entry holds the component's
// proxy, so the proxy native code passes back is the same object. Entries of destroyed components
// are dropped.
static class EventRelay {
    sealed class Identity : IEqualityComparer<Object> {
        public bool Equals(Object a, Object b) { return ReferenceEquals(a, b); }
        public int GetHashCode(Object o) { return RuntimeHelpers.GetHashCode(o); }
    }

    sealed class Entry {
        public readonly Delegate[] handlers = new Delegate[4];
        public readonly bool[] hooked = new bool[4];
    }

    static readonly Dictionary<Object, Entry> s_entries = new Dictionary<Object, Entry>(new Identity());

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void HookNative(Object component, int which);

    internal static void Add(Object component, int which, Delegate handler)
    {
        if (!component)
            throw new MissingReferenceException("The component has been destroyed but you are still trying to access it.");
        if (handler == null)
            return;
        Prune();
        Entry entry;
        if (!s_entries.TryGetValue(component, out entry)) {
            entry = new Entry();
            s_entries.Add(component, entry);
        }
        if (!entry.hooked[which]) {
            HookNative(component, which);
            entry.hooked[which] = true;
        }
        entry.handlers[which] = Delegate.Combine(entry.handlers[which], handler);
    }

    internal static void Remove(Object component, int which, Delegate handler)
    {
        Entry entry;
        if (handler != null && s_entries.TryGetValue(component, out entry))
            entry.handlers[which] = Delegate.Remove(entry.handlers[which], handler);
    }

    static void Prune()
    {
        List<Object> gone = null;
        foreach (Object component in s_entries.Keys) {
            if (!component) {
                if (gone == null)
                    gone = new List<Object>();
                gone.Add(component);
            }
        }
        if (gone != null)
            foreach (Object component in gone)
                s_entries.Remove(component);
    }

    // Called by the native event: every listener present now runs, one that throws is logged.
    static void Raise(Object component, int which, object argument)
    {
        Entry entry;
        if ((object)component == null || !s_entries.TryGetValue(component, out entry) || entry.handlers[which] == null)
            return;
        foreach (Delegate handler in entry.handlers[which].GetInvocationList()) {
            try {
                Action plain = handler as Action;
                if (plain != null)
                    plain();
                else
                    ((Action<SceneObject>)handler)(argument as SceneObject);
            } catch (Exception e) {
                Debug.LogException(e);
            }
        }
    }
}

}
