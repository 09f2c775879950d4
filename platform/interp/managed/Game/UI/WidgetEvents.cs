using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Engine;
using Object = Engine.Object;

namespace Game.UI {

// The managed listeners of the widgets' events, by widget and event. The native event gets one
// listener per widget and event, which calls Raise; the entry holds the widget's proxy, so the
// proxy native code passes back is the same object. Entries of destroyed widgets are dropped.
static class WidgetEvents {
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
    static extern void HookNative(Object widget, int which);

    internal static void Add(Object widget, int which, Delegate handler)
    {
        if (!widget)
            throw new MissingReferenceException("The widget has been destroyed but you are still trying to access it.");
        if (handler == null)
            return;
        Prune();
        Entry entry;
        if (!s_entries.TryGetValue(widget, out entry)) {
            entry = new Entry();
            s_entries.Add(widget, entry);
        }
        if (!entry.hooked[which]) {
            HookNative(widget, which);
            entry.hooked[which] = true;
        }
        entry.handlers[which] = Delegate.Combine(entry.handlers[which], handler);
    }

    internal static void Remove(Object widget, int which, Delegate handler)
    {
        Entry entry;
        if (handler != null && s_entries.TryGetValue(widget, out entry))
            entry.handlers[which] = Delegate.Remove(entry.handlers[which], handler);
    }

    static void Prune()
    {
        List<Object> gone = null;
        foreach (Object widget in s_entries.Keys) {
            if (!widget) {
                if (gone == null)
                    gone = new List<Object>();
                gone.Add(widget);
            }
        }
        if (gone != null)
            foreach (Object widget in gone)
                s_entries.Remove(widget);
    }

    // Called by the native event: every listener present now runs, one that throws is logged.
    static void Raise(Object widget, int which, object argument)
    {
        Entry entry;
        if ((object)widget == null || !s_entries.TryGetValue(widget, out entry) || entry.handlers[which] == null)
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
