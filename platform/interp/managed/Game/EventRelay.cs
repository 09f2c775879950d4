using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Engine;
using Object = Engine.Object;

namespace Game {

// The game components' events, numbered as game/event_relay.h numbers them.
enum GameEvent {
    Select, PageChange, ClickClose, ItemClick,
    Raycast, RaycastWorldPoint,
    TriggerEnter, TriggerStay, TriggerExit,
    Anim, AnimationFinish,
    Count
}

// The managed listeners of the game components' events, by component and event. The native event
// gets one listener per component and event, which calls Raise; the entry holds the component's
// proxy, so the proxy native code passes back is the same object. The entry of a component goes
// once native code has freed the component's hooks (looked at on the next add or raise of any
// event); a listener that is a method of a component destroyed since is dropped when its event is
// raised, never called on a dead object.
static class EventRelay {
    sealed class Identity : IEqualityComparer<Object> {
        public bool Equals(Object a, Object b) { return ReferenceEquals(a, b); }
        public int GetHashCode(Object o) { return RuntimeHelpers.GetHashCode(o); }
    }

    sealed class Entry {
        public readonly Delegate[] handlers = new Delegate[(int)GameEvent.Count];
        public readonly bool[] hooked = new bool[(int)GameEvent.Count];
    }

    static readonly Dictionary<Object, Entry> s_entries = new Dictionary<Object, Entry>(new Identity());

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void HookNative(Object component, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern long FreedCount();

    static long s_freedSeen;

    internal static void Add(Object component, GameEvent which, Delegate handler)
    {
        if (!component)
            throw new MissingReferenceException("The component has been destroyed but you are still trying to access it.");
        if (handler == null)
            return;
        PruneFreed();
        Entry entry;
        if (!s_entries.TryGetValue(component, out entry)) {
            entry = new Entry();
            s_entries.Add(component, entry);
        }
        if (!entry.hooked[(int)which]) {
            HookNative(component, (int)which);
            entry.hooked[(int)which] = true;
        }
        entry.handlers[(int)which] = Delegate.Combine(entry.handlers[(int)which], handler);
    }

    internal static void Remove(Object component, GameEvent which, Delegate handler)
    {
        Entry entry;
        if (handler != null && s_entries.TryGetValue(component, out entry))
            entry.handlers[(int)which] = Delegate.Remove(entry.handlers[(int)which], handler);
    }

    static void PruneFreed()
    {
        long freed = FreedCount();
        if (freed == s_freedSeen)
            return;
        s_freedSeen = freed;
        Prune();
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
        PruneFreed();
        Entry entry;
        if ((object)component == null || which < 0 || which >= (int)GameEvent.Count
            || !s_entries.TryGetValue(component, out entry) || entry.handlers[which] == null)
            return;
        foreach (Delegate handler in entry.handlers[which].GetInvocationList()) {
            Object owner = handler.Target as Object;
            if ((object)owner != null && !owner) {
                entry.handlers[which] = Delegate.Remove(entry.handlers[which], handler);
                continue;
            }
            try {
                Call(handler, argument);
            } catch (Exception e) {
                Debug.LogException(e);
            }
        }
    }

    static void Call(Delegate handler, object argument)
    {
        Action plain = handler as Action;
        if (plain != null) {
            plain();
            return;
        }
        Action<SceneObject> onObject = handler as Action<SceneObject>;
        if (onObject != null) {
            onObject(argument as SceneObject);
            return;
        }
        Action<Collider2D> onCollider = handler as Action<Collider2D>;
        if (onCollider != null) {
            onCollider(argument as Collider2D);
            return;
        }
        ((Action<Vector3>)handler)(argument is Vector3 ? (Vector3)argument : default(Vector3));
    }
}

}
