using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>What the managed events of the UI components share: the native event they are attached to.</summary>
/// <remarks>
/// A component's event object is made on first use and attached to the native event, which raises it
/// after the scene's persistent calls. Listeners run in the order they were added; one added while the
/// event is raised waits for the next raise, one removed before its turn is not called, and one that
/// throws is logged while the others still run. A listener whose target is a destroyed engine object
/// (a destroyed component's method) is dropped instead of called. The listeners go with the component:
/// once its object is destroyed nothing holds them.
/// </remarks>
public abstract class UIEventBase {
    // The component whose native event this is; null for an event made by hand.
    internal Object _owner;
    internal int _which;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern UIEventBase GetAttached(long owner, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern UIEventBase Attach(long owner, int which, UIEventBase managed);
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern void InvokeNative(long owner, int which, object argument);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetNativeListenerCount(long owner, int which);

    // The event object of a component's native event `which`: the one attached before, else `made`.
    internal static T Of<T>(Object owner, int which) where T : UIEventBase, new()
    {
        long id = owner.CheckedId();
        UIEventBase attached = GetAttached(id, which);
        if (attached == null) {
            T made = new T();
            made._owner = owner;
            made._which = which;
            attached = Attach(id, which, made);
        }
        return (T)attached;
    }

    // Raised by the native event with its argument (null for none).
    internal abstract void Raise(object argument);

    internal abstract int ManagedListenerCount { get; }

    // Whether a listener's target is an engine object that has been destroyed.
    internal static bool TargetGone(Delegate listener)
    {
        Object target = listener.Target as Object;
        return (object)target != null && target._id != 0 && !target.Alive;
    }

    // Runs the listeners present at the start that are still there at their turn.
    internal static void RaiseAll<D>(List<D> listeners, Action<D> call) where D : class
    {
        if (listeners.Count == 0)
            return;
        D[] snapshot = listeners.ToArray();
        foreach (D listener in snapshot) {
            if (!listeners.Contains(listener))
                continue;
            Delegate d = listener as Delegate;
            if (TargetGone(d)) {
                listeners.Remove(listener);
                continue;
            }
            try {
                call(listener);
            } catch (Exception e) {
                Debug.LogException(e);
            }
        }
    }

    internal static int LiveCount<D>(List<D> listeners) where D : class
    {
        listeners.RemoveAll(l => TargetGone(l as Delegate));
        return listeners.Count;
    }

    /// <summary>How many listeners the event has besides the scene's persistent calls: those added from C# and those of native components.</summary>
    public int GetListenerCount()
    {
        if ((object)_owner == null)
            return ManagedListenerCount;
        // The managed listeners are raised through one native listener of their own.
        return ManagedListenerCount + GetNativeListenerCount(_owner.CheckedId(), _which) - 1;
    }
}

/// <summary>An event without an argument (a button's click).</summary>
public class UIEvent : UIEventBase {
    readonly List<Action> _listeners = new List<Action>();

    /// <summary>Adds a listener, called after those added before it.</summary>
    /// <param name="call">The method to call; null is ignored.</param>
    public void AddListener(Action call)
    {
        if (call != null)
            _listeners.Add(call);
    }

    /// <summary>Removes the first listener equal to <paramref name="call"/> (the same method of the same target).</summary>
    public void RemoveListener(Action call)
    {
        if (call != null)
            _listeners.Remove(call);
    }

    /// <summary>Removes every listener added from C#; the scene's persistent calls and native listeners stay.</summary>
    public void RemoveAllListeners()
    {
        _listeners.Clear();
    }

    /// <summary>Raises the event: the scene's persistent calls, then every listener.</summary>
    public void Invoke()
    {
        if ((object)_owner != null)
            InvokeNative(_owner.CheckedId(), _which, null);
        else
            Raise(null);
    }

    internal override void Raise(object argument)
    {
        RaiseAll(_listeners, l => l());
    }

    internal override int ManagedListenerCount { get { return LiveCount(_listeners); } }
}

/// <summary>An event with one argument (a toggle's state, a slider's value, a text).</summary>
/// <typeparam name="T0">The argument's type.</typeparam>
public class UIEvent<T0> : UIEventBase {
    readonly List<Action<T0>> _listeners = new List<Action<T0>>();

    /// <summary>Adds a listener, called after those added before it.</summary>
    /// <param name="call">The method to call with the event's argument; null is ignored.</param>
    public void AddListener(Action<T0> call)
    {
        if (call != null)
            _listeners.Add(call);
    }

    /// <summary>Removes the first listener equal to <paramref name="call"/> (the same method of the same target).</summary>
    public void RemoveListener(Action<T0> call)
    {
        if (call != null)
            _listeners.Remove(call);
    }

    /// <summary>Removes every listener added from C#; the scene's persistent calls and native listeners stay.</summary>
    public void RemoveAllListeners()
    {
        _listeners.Clear();
    }

    /// <summary>Raises the event with <paramref name="arg0"/>: the scene's persistent calls, then every listener.</summary>
    public void Invoke(T0 arg0)
    {
        if ((object)_owner != null && !(arg0 is BaseEventData))
            InvokeNative(_owner.CheckedId(), _which, arg0);
        else
            Raise(arg0);
    }

    internal override void Raise(object argument)
    {
        T0 value = argument == null ? default(T0) : (T0)argument;
        RaiseAll(_listeners, l => l(value));
    }

    internal override int ManagedListenerCount { get { return LiveCount(_listeners); } }
}

}
