using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Velmor.Core {

/// <summary>Tools for hot classes: finding, calling and destroying interpreted components, and small
/// helpers.</summary>
public static class Tools {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool CanAssignToNative(object instance, string typeFullName);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void DestroyHotComponentNative(SceneObject gameObject, object instance);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern object[] GetHotComponentNative(SceneObject gameObject, string typeFullName, bool inChildren);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern SceneObject FindGOForHotClassNative(object instance);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern object InvokeHotMethodNative(string typeFullName, string methodName, object instance, object[] args);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern long TimeStampNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetDisplaySizeNative(float downloadSpeed);

    /// <summary>Whether the instance (hot or not) is of the given type or derives from it.</summary>
    public static bool CanAssignTo(object instance, Type type)
    {
        return instance != null && type != null && CanAssignToNative(instance, type.FullName);
    }

    /// <summary>Removes the hot component instance from the scene object.</summary>
    public static void DestroyHotComponent(SceneObject gameObject, object instance)
    {
        if (gameObject && instance != null)
            DestroyHotComponentNative(gameObject, instance);
    }

    /// <summary>The hot components of the named type on the scene object (none for a destroyed object).</summary>
    public static object[] GetHotComponent(SceneObject gameObject, string typeFullName)
    {
        return gameObject ? GetHotComponentNative(gameObject, typeFullName, false) : new object[0];
    }

    /// <summary>The hot components of the named type on the scene object and its children.</summary>
    public static object[] GetHotComponentInChildren(SceneObject gameObject, string typeFullName)
    {
        return gameObject ? GetHotComponentNative(gameObject, typeFullName, true) : new object[0];
    }

    /// <summary>The scene object a hot component instance is attached to, or null.</summary>
    public static SceneObject FindGOForHotClass(object instance)
    {
        return instance == null ? null : FindGOForHotClassNative(instance);
    }

    /// <summary>Calls a static hot method without arguments by its type's full name and its name.</summary>
    public static object InvokeHotMethod(string typeFullName, string methodName)
    {
        return InvokeHotMethodNative(typeFullName, methodName, null, new object[0]);
    }

    /// <summary>Calls a hot method by name on the instance (null for a static one) with the arguments.</summary>
    public static object InvokeHotMethod(string typeFullName, string methodName, object instance, params object[] args)
    {
        return InvokeHotMethodNative(typeFullName, methodName, instance, args ?? new object[0]);
    }

    /// <summary>The current Unix time in whole seconds.</summary>
    public static long TimeStamp {
        get { return TimeStampNative(); }
    }

    /// <summary>A byte count (such as a download speed) as a text for the player: "1.50KB", "1.00MB", "10.00B".</summary>
    public static string GetDisplaySize(float downloadSpeed)
    {
        return GetDisplaySizeNative(downloadSpeed);
    }

    /// <summary>Appends the suffix to the text unless it already ends with it (a null text becomes empty
    /// first).</summary>
    public static void EnsureEndWith(ref string text, string suffix)
    {
        if (text == null)
            text = "";
        if (!text.EndsWith(suffix, StringComparison.Ordinal))
            text += suffix;
    }
}

}
