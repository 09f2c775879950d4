using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Velmor.Core {

// The host's hot type tools that interpreted code calls.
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

    public static bool CanAssignTo(object instance, Type type)
    {
        return instance != null && type != null && CanAssignToNative(instance, type.FullName);
    }

    public static void DestroyHotComponent(SceneObject gameObject, object instance)
    {
        if (gameObject && instance != null)
            DestroyHotComponentNative(gameObject, instance);
    }

    public static object[] GetHotComponent(SceneObject gameObject, string typeFullName)
    {
        return gameObject ? GetHotComponentNative(gameObject, typeFullName, false) : new object[0];
    }

    public static object[] GetHotComponentInChildren(SceneObject gameObject, string typeFullName)
    {
        return gameObject ? GetHotComponentNative(gameObject, typeFullName, true) : new object[0];
    }

    public static SceneObject FindGOForHotClass(object instance)
    {
        return instance == null ? null : FindGOForHotClassNative(instance);
    }

    public static object InvokeHotMethod(string typeFullName, string methodName)
    {
        return InvokeHotMethodNative(typeFullName, methodName, null, new object[0]);
    }

    public static object InvokeHotMethod(string typeFullName, string methodName, object instance, params object[] args)
    {
        return InvokeHotMethodNative(typeFullName, methodName, instance, args ?? new object[0]);
    }

    public static long TimeStamp {
        get { return TimeStampNative(); }
    }

    public static string GetDisplaySize(float downloadSpeed)
    {
        return GetDisplaySizeNative(downloadSpeed);
    }

    public static void EnsureEndWith(ref string text, string suffix)
    {
        if (text == null)
            text = "";
        if (!text.EndsWith(suffix, StringComparison.Ordinal))
            text += suffix;
    }
}

}
