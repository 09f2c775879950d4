using System;
using System.Runtime.CompilerServices;
using Velmor.Interop;

namespace Engine {

/// <summary>Something attached to a scene object. Its lookups and messages are redirectable like the scene
/// object's, as separate methods.</summary>
public class Component : Object {
    static readonly int s_getComponentT = Redirection.Declare("Engine.Component::GetComponent`1()");
    static readonly int s_getComponentName = Redirection.Declare("Engine.Component::GetComponent(System.String)");
    static readonly int s_getComponentsT = Redirection.Declare("Engine.Component::GetComponents`1()");
    static readonly int s_send1 = Redirection.Declare("Engine.Component::SendMessage(System.String)");
    static readonly int s_send2 = Redirection.Declare("Engine.Component::SendMessage(System.String,System.Object)");
    static readonly int s_send3 = Redirection.Declare("Engine.Component::SendMessage(System.String,Engine.SendMessageOptions)");
    static readonly int s_send4 = Redirection.Declare("Engine.Component::SendMessage(System.String,System.Object,Engine.SendMessageOptions)");
    static readonly int s_up1 = Redirection.Declare("Engine.Component::SendMessageUpwards(System.String)");
    static readonly int s_up2 = Redirection.Declare("Engine.Component::SendMessageUpwards(System.String,System.Object)");
    static readonly int s_up3 = Redirection.Declare("Engine.Component::SendMessageUpwards(System.String,Engine.SendMessageOptions)");
    static readonly int s_up4 = Redirection.Declare("Engine.Component::SendMessageUpwards(System.String,System.Object,Engine.SendMessageOptions)");
    static readonly int s_broadcast1 = Redirection.Declare("Engine.Component::BroadcastMessage(System.String)");
    static readonly int s_broadcast2 = Redirection.Declare("Engine.Component::BroadcastMessage(System.String,System.Object)");
    static readonly int s_broadcast3 = Redirection.Declare("Engine.Component::BroadcastMessage(System.String,Engine.SendMessageOptions)");
    static readonly int s_broadcast4 = Redirection.Declare("Engine.Component::BroadcastMessage(System.String,System.Object,Engine.SendMessageOptions)");

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern SceneObject GetGameObject(long id);

    /// <summary>The scene object this component is attached to.</summary>
    public SceneObject gameObject {
        get { return GetGameObject(CheckedId()); }
    }

    /// <summary>The transform of this component's scene object.</summary>
    public Transform transform {
        get { return gameObject.transform; }
    }

    /// <summary>The first component of the type on this scene object, or null.</summary>
    public T GetComponent<T>()
    {
        if (Redirection.IsRedirected(s_getComponentT))
            return (T)Redirection.InvokeGeneric(s_getComponentT, typeof(T), this);
        return (T)(object)gameObject.FindComponent(typeof(T));
    }

    /// <summary>The first component of the type on this scene object, or null.</summary>
    public Component GetComponent(Type type)
    {
        return gameObject.FindComponent(type);
    }

    /// <summary>The first component of the named type on this scene object, or null.</summary>
    public Component GetComponent(string type)
    {
        if (Redirection.IsRedirected(s_getComponentName))
            return (Component)Redirection.Invoke(s_getComponentName, this, type);
        return gameObject.GetComponent(type);
    }

    /// <summary>Every component of the type on this scene object.</summary>
    public T[] GetComponents<T>()
    {
        if (Redirection.IsRedirected(s_getComponentsT))
            return (T[])Redirection.InvokeGeneric(s_getComponentsT, typeof(T), this);
        return gameObject.GetComponents<T>();
    }

    /// <summary>Every component of the type on this scene object.</summary>
    public Component[] GetComponents(Type type)
    {
        return gameObject.GetComponents(type);
    }

    /// <summary>Calls the named method on every script component of this scene object.</summary>
    public void SendMessage(string methodName)
    {
        if (!Redirection.TryRedirect(s_send1, this, methodName))
            gameObject.SendMessage(methodName);
    }

    /// <summary>Calls the named method on every script component of this scene object, passing the
    /// value.</summary>
    public void SendMessage(string methodName, object value)
    {
        if (!Redirection.TryRedirect(s_send2, this, methodName, value))
            gameObject.SendMessage(methodName, value);
    }

    /// <summary>Calls the named method on every script component of this scene object; the options say whether a
    /// receiver must exist.</summary>
    public void SendMessage(string methodName, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_send3, this, methodName, options))
            gameObject.SendMessage(methodName, options);
    }

    /// <summary>Calls the named method on every script component of this scene object, passing the value; the
    /// options say whether a receiver must exist.</summary>
    public void SendMessage(string methodName, object value, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_send4, this, methodName, value, options))
            gameObject.SendMessage(methodName, value, options);
    }

    /// <summary>Calls the named method on this scene object and each of its ancestors.</summary>
    public void SendMessageUpwards(string methodName)
    {
        if (!Redirection.TryRedirect(s_up1, this, methodName))
            gameObject.SendMessageUpwards(methodName);
    }

    /// <summary>Calls the named method on this scene object and each of its ancestors, passing the
    /// value.</summary>
    public void SendMessageUpwards(string methodName, object value)
    {
        if (!Redirection.TryRedirect(s_up2, this, methodName, value))
            gameObject.SendMessageUpwards(methodName, value);
    }

    /// <summary>Calls the named method on this scene object and each of its ancestors; the options say whether a
    /// receiver must exist.</summary>
    public void SendMessageUpwards(string methodName, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_up3, this, methodName, options))
            gameObject.SendMessageUpwards(methodName, options);
    }

    /// <summary>Calls the named method on this scene object and each of its ancestors, passing the value; the
    /// options say whether a receiver must exist.</summary>
    public void SendMessageUpwards(string methodName, object value, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_up4, this, methodName, value, options))
            gameObject.SendMessageUpwards(methodName, value, options);
    }

    /// <summary>Calls the named method on this scene object and all its descendants.</summary>
    public void BroadcastMessage(string methodName)
    {
        if (!Redirection.TryRedirect(s_broadcast1, this, methodName))
            gameObject.BroadcastMessage(methodName);
    }

    /// <summary>Calls the named method on this scene object and all its descendants, passing the value.</summary>
    public void BroadcastMessage(string methodName, object parameter)
    {
        if (!Redirection.TryRedirect(s_broadcast2, this, methodName, parameter))
            gameObject.BroadcastMessage(methodName, parameter);
    }

    /// <summary>Calls the named method on this scene object and all its descendants; the options say whether a
    /// receiver must exist.</summary>
    public void BroadcastMessage(string methodName, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_broadcast3, this, methodName, options))
            gameObject.BroadcastMessage(methodName, options);
    }

    /// <summary>Calls the named method on this scene object and all its descendants, passing the value; the
    /// options say whether a receiver must exist.</summary>
    public void BroadcastMessage(string methodName, object parameter, SendMessageOptions options)
    {
        if (!Redirection.TryRedirect(s_broadcast4, this, methodName, parameter, options))
            gameObject.BroadcastMessage(methodName, parameter, options);
    }

}

/// <summary>A component that can be switched on and off.</summary>
public class Behaviour : Component {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetEnabled(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetEnabled(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetActiveAndEnabled(long id);

    /// <summary>Whether the component is switched on.</summary>
    public bool enabled {
        get { return GetEnabled(CheckedId()); }
        set { SetEnabled(CheckedId(), value); }
    }

    /// <summary>Whether the component is switched on and its scene object active in the hierarchy.</summary>
    public bool isActiveAndEnabled {
        get { return GetActiveAndEnabled(CheckedId()); }
    }
}

/// <summary>The script component base: interpreted components derive from it and are carried by a native script
/// component, whose handle this object holds.</summary>
public partial class ScriptComponent : Behaviour {
    static readonly int s_invoke = Redirection.Declare("Engine.ScriptComponent::Invoke(System.String,System.Single)");
    static readonly int s_invokeRepeating = Redirection.Declare("Engine.ScriptComponent::InvokeRepeating(System.String,System.Single,System.Single)");
    static readonly int s_cancelAll = Redirection.Declare("Engine.ScriptComponent::CancelInvoke()");
    static readonly int s_cancel = Redirection.Declare("Engine.ScriptComponent::CancelInvoke(System.String)");
    static readonly int s_isInvokingAny = Redirection.Declare("Engine.ScriptComponent::IsInvoking()");
    static readonly int s_isInvoking = Redirection.Declare("Engine.ScriptComponent::IsInvoking(System.String)");

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void InvokeNative(long id, string methodName, float time, float repeatRate);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void CancelInvokeNative(long id, string methodName);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool IsInvokingNative(long id, string methodName);

    /// <summary>Calls the named method of this component once after the given seconds.</summary>
    public void Invoke(string methodName, float time)
    {
        if (Redirection.IsRedirected(s_invoke)) {
            Redirection.Invoke(s_invoke, this, methodName, time);
            return;
        }
        InvokeNative(CheckedId(), methodName, time, 0f);
    }

    /// <summary>Calls the named method after the given seconds, then every repeatRate seconds.</summary>
    public void InvokeRepeating(string methodName, float time, float repeatRate)
    {
        if (Redirection.IsRedirected(s_invokeRepeating)) {
            Redirection.Invoke(s_invokeRepeating, this, methodName, time, repeatRate);
            return;
        }
        InvokeNative(CheckedId(), methodName, time, repeatRate);
    }

    /// <summary>Cancels every pending Invoke of this component.</summary>
    public void CancelInvoke()
    {
        if (Redirection.IsRedirected(s_cancelAll)) {
            Redirection.Invoke(s_cancelAll, this);
            return;
        }
        CancelInvokeNative(CheckedId(), null);
    }

    /// <summary>Cancels the pending Invokes of the named method.</summary>
    public void CancelInvoke(string methodName)
    {
        if (Redirection.IsRedirected(s_cancel)) {
            Redirection.Invoke(s_cancel, this, methodName);
            return;
        }
        CancelInvokeNative(CheckedId(), methodName);
    }

    /// <summary>Whether any Invoke of this component is pending.</summary>
    public bool IsInvoking()
    {
        if (Redirection.IsRedirected(s_isInvokingAny))
            return (bool)Redirection.Invoke(s_isInvokingAny, this);
        return IsInvokingNative(CheckedId(), null);
    }

    /// <summary>Whether an Invoke of the named method is pending.</summary>
    public bool IsInvoking(string methodName)
    {
        if (Redirection.IsRedirected(s_isInvoking))
            return (bool)Redirection.Invoke(s_isInvoking, this, methodName);
        return IsInvokingNative(CheckedId(), methodName);
    }
}

}
