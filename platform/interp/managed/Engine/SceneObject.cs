using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Velmor.Interop;

namespace Engine {

/// <summary>Whether a message sent by name must find a receiver.</summary>
public enum SendMessageOptions {
    /// <summary>A message no component receives is logged as an error.</summary>
    RequireReceiver = 0,
    /// <summary>A message may find no receiver.</summary>
    DontRequireReceiver = 1 }

/// <summary>An object of the scene hierarchy (a game object): its components, active state and transform.
/// Component lookups, additions and messages are redirectable: a domain's handlers make them see interpreted
/// components.</summary>
public sealed class SceneObject : Object {
    static readonly int s_addComponentT = Redirection.Declare("Engine.SceneObject::AddComponent`1()");
    static readonly int s_addComponent = Redirection.Declare("Engine.SceneObject::AddComponent(System.Type)");
    static readonly int s_getComponentT = Redirection.Declare("Engine.SceneObject::GetComponent`1()");
    static readonly int s_getComponentName = Redirection.Declare("Engine.SceneObject::GetComponent(System.String)");
    static readonly int s_getComponentsT = Redirection.Declare("Engine.SceneObject::GetComponents`1()");
    static readonly int s_send1 = Redirection.Declare("Engine.SceneObject::SendMessage(System.String)");
    static readonly int s_send2 = Redirection.Declare("Engine.SceneObject::SendMessage(System.String,System.Object)");
    static readonly int s_send3 = Redirection.Declare("Engine.SceneObject::SendMessage(System.String,Engine.SendMessageOptions)");
    static readonly int s_send4 = Redirection.Declare("Engine.SceneObject::SendMessage(System.String,System.Object,Engine.SendMessageOptions)");
    static readonly int s_up1 = Redirection.Declare("Engine.SceneObject::SendMessageUpwards(System.String)");
    static readonly int s_up2 = Redirection.Declare("Engine.SceneObject::SendMessageUpwards(System.String,System.Object)");
    static readonly int s_up3 = Redirection.Declare("Engine.SceneObject::SendMessageUpwards(System.String,Engine.SendMessageOptions)");
    static readonly int s_up4 = Redirection.Declare("Engine.SceneObject::SendMessageUpwards(System.String,System.Object,Engine.SendMessageOptions)");
    static readonly int s_broadcast1 = Redirection.Declare("Engine.SceneObject::BroadcastMessage(System.String)");
    static readonly int s_broadcast2 = Redirection.Declare("Engine.SceneObject::BroadcastMessage(System.String,System.Object)");
    static readonly int s_broadcast3 = Redirection.Declare("Engine.SceneObject::BroadcastMessage(System.String,Engine.SendMessageOptions)");
    static readonly int s_broadcast4 = Redirection.Declare("Engine.SceneObject::BroadcastMessage(System.String,System.Object,Engine.SendMessageOptions)");

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern long Create(string name);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern SceneObject FindNative(string name);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetActiveSelf(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetActiveInHierarchy(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetActiveNative(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Transform GetTransform(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Component AddComponentNative(long id, string typeName);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Component GetComponentByName(long id, string typeName);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Component[] GetAllComponents(long id);
    // kind: 0 this object, 1 upwards, 2 broadcast; options: a SendMessageOptions.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SendMessageNative(long id, int kind, string methodName, object value, int options);

    /// <summary>A new empty scene object named "New Game Object" at the root of the active scene.</summary>
    public SceneObject()
        : this("New Game Object")
    {
    }

    /// <summary>A new empty scene object of the given name at the root of the active scene.</summary>
    public SceneObject(string name)
    {
        _id = Create(name);
    }

    internal SceneObject(long id)
    {
        _id = id;
    }

    /// <summary>The first active scene object of the given name in the loaded scenes, or null.</summary>
    public static SceneObject Find(string name)
    {
        return FindNative(name);
    }

    /// <summary>Whether this object itself is set active (its parents aside).</summary>
    public bool activeSelf {
        get { return GetActiveSelf(CheckedId()); }
    }

    /// <summary>Whether this object and all its parents are active.</summary>
    public bool activeInHierarchy {
        get { return GetActiveInHierarchy(CheckedId()); }
    }

    /// <summary>Switches this object on or off.</summary>
    public void SetActive(bool value)
    {
        SetActiveNative(CheckedId(), value);
    }

    /// <summary>This object's transform.</summary>
    public Transform transform {
        get { return GetTransform(CheckedId()); }
    }

    /// <summary>This object itself.</summary>
    public SceneObject gameObject {
        get { return this; }
    }

    // The typed form forwards to the form taking a type.
    /// <summary>Adds a component of the type and returns it.</summary>
    public T AddComponent<T>() where T : Component
    {
        if (Redirection.IsRedirected(s_addComponentT))
            return (T)Redirection.InvokeGeneric(s_addComponentT, typeof(T), this);
        return (T)AddComponent(typeof(T));
    }

    /// <summary>Adds a component of the type and returns it.</summary>
    public Component AddComponent(Type componentType)
    {
        if (Redirection.IsRedirected(s_addComponent))
            return (Component)Redirection.Invoke(s_addComponent, this, componentType);
        if (componentType == null)
            throw new NullReferenceException();
        return AddComponentNative(CheckedId(), componentType.FullName);
    }

    /// <summary>The first component of the type on this object, or null.</summary>
    public T GetComponent<T>()
    {
        if (Redirection.IsRedirected(s_getComponentT))
            return (T)Redirection.InvokeGeneric(s_getComponentT, typeof(T), this);
        return (T)(object)FindComponent(typeof(T));
    }

    /// <summary>The first component of the type on this object, or null.</summary>
    public Component GetComponent(Type type)
    {
        return FindComponent(type);
    }

    /// <summary>The first component of the named type on this object, or null.</summary>
    public Component GetComponent(string type)
    {
        if (Redirection.IsRedirected(s_getComponentName))
            return (Component)Redirection.Invoke(s_getComponentName, this, type);
        return GetComponentByName(CheckedId(), type);
    }

    /// <summary>Every component of the type on this object.</summary>
    public T[] GetComponents<T>()
    {
        if (Redirection.IsRedirected(s_getComponentsT))
            return (T[])Redirection.InvokeGeneric(s_getComponentsT, typeof(T), this);
        List<T> found = new List<T>();
        foreach (Component c in GetAllComponents(CheckedId())) {
            if (c is T)
                found.Add((T)(object)c);
        }
        return found.ToArray();
    }

    /// <summary>Every component of the type on this object.</summary>
    public Component[] GetComponents(Type type)
    {
        List<Component> found = new List<Component>();
        foreach (Component c in GetAllComponents(CheckedId())) {
            if (type.IsInstanceOfType(c))
                found.Add(c);
        }
        return found.ToArray();
    }

    internal Component FindComponent(Type type)
    {
        if (type == null)
            throw new NullReferenceException();
        foreach (Component c in GetAllComponents(CheckedId())) {
            if (type.IsInstanceOfType(c))
                return c;
        }
        return null;
    }

    /// <summary>Calls the named method on every script component of this scene object.</summary>
    public void SendMessage(string methodName)
    {
        if (!Redirection.TryRedirect(s_send1, this, methodName))
            SendMessageNative(CheckedId(), 0, methodName, null, (int)SendMessageOptions.DontRequireReceiver);
    }

    /// <summary>Calls the named method on every script component of this scene object, passing the
    /// value.</summary>
    public void SendMessage(string methodName, object value)
    {
        if (!Redirection.TryRedirect(s_send2, this, methodName, value))
            SendMessageNative(CheckedId(), 0, methodName, value, (int)SendMessageOptions.DontRequireReceiver);
    }

    /// <summary>Calls the named method on every script component of this scene object; the options say whether a
    /// receiver must exist.</summary>
    public void SendMessage(string methodName, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_send3, this, methodName, options))
            SendMessageNative(CheckedId(), 0, methodName, null, (int)options);
    }

    /// <summary>Calls the named method on every script component of this scene object, passing the value; the
    /// options say whether a receiver must exist.</summary>
    public void SendMessage(string methodName, object value, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_send4, this, methodName, value, options))
            SendMessageNative(CheckedId(), 0, methodName, value, (int)options);
    }

    /// <summary>Calls the named method on this scene object and each of its ancestors.</summary>
    public void SendMessageUpwards(string methodName)
    {
        if (!Redirection.TryRedirect(s_up1, this, methodName))
            SendMessageNative(CheckedId(), 1, methodName, null, (int)SendMessageOptions.DontRequireReceiver);
    }

    /// <summary>Calls the named method on this scene object and each of its ancestors, passing the
    /// value.</summary>
    public void SendMessageUpwards(string methodName, object value)
    {
        if (!Redirection.TryRedirect(s_up2, this, methodName, value))
            SendMessageNative(CheckedId(), 1, methodName, value, (int)SendMessageOptions.DontRequireReceiver);
    }

    /// <summary>Calls the named method on this scene object and each of its ancestors; the options say whether a
    /// receiver must exist.</summary>
    public void SendMessageUpwards(string methodName, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_up3, this, methodName, options))
            SendMessageNative(CheckedId(), 1, methodName, null, (int)options);
    }

    /// <summary>Calls the named method on this scene object and each of its ancestors, passing the value; the
    /// options say whether a receiver must exist.</summary>
    public void SendMessageUpwards(string methodName, object value, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_up4, this, methodName, value, options))
            SendMessageNative(CheckedId(), 1, methodName, value, (int)options);
    }

    /// <summary>Calls the named method on this scene object and all its descendants.</summary>
    public void BroadcastMessage(string methodName)
    {
        if (!Redirection.TryRedirect(s_broadcast1, this, methodName))
            SendMessageNative(CheckedId(), 2, methodName, null, (int)SendMessageOptions.DontRequireReceiver);
    }

    /// <summary>Calls the named method on this scene object and all its descendants, passing the value.</summary>
    public void BroadcastMessage(string methodName, object parameter)
    {
        if (!Redirection.TryRedirect(s_broadcast2, this, methodName, parameter))
            SendMessageNative(CheckedId(), 2, methodName, parameter, (int)SendMessageOptions.DontRequireReceiver);
    }

    /// <summary>Calls the named method on this scene object and all its descendants; the options say whether a
    /// receiver must exist.</summary>
    public void BroadcastMessage(string methodName, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_broadcast3, this, methodName, options))
            SendMessageNative(CheckedId(), 2, methodName, null, (int)options);
    }

    /// <summary>Calls the named method on this scene object and all its descendants, passing the value; the
    /// options say whether a receiver must exist.</summary>
    public void BroadcastMessage(string methodName, object parameter, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_broadcast4, this, methodName, parameter, options))
            SendMessageNative(CheckedId(), 2, methodName, parameter, (int)options);
    }
}

}
