using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Velmor.Interop;

namespace Engine {

// Cloning and finding objects. Both are redirectable: a domain's handlers clone the interpreted
// objects that carriers hold and find interpreted components.
public partial class Object {
    static readonly int s_clone1 = Redirection.Declare("Engine.Object::Instantiate(Engine.Object)");
    static readonly int s_clone2 = Redirection.Declare("Engine.Object::Instantiate(Engine.Object,Engine.Transform)");
    static readonly int s_clone3 = Redirection.Declare("Engine.Object::Instantiate(Engine.Object,Engine.Transform,System.Boolean)");
    static readonly int s_clone4 = Redirection.Declare("Engine.Object::Instantiate(Engine.Object,Engine.Vector3,Engine.Quaternion)");
    static readonly int s_clone5 = Redirection.Declare("Engine.Object::Instantiate(Engine.Object,Engine.Vector3,Engine.Quaternion,Engine.Transform)");
    static readonly int s_cloneT1 = Redirection.Declare("Engine.Object::Instantiate`1(T)");
    static readonly int s_cloneT2 = Redirection.Declare("Engine.Object::Instantiate`1(T,Engine.Transform)");
    static readonly int s_cloneT3 = Redirection.Declare("Engine.Object::Instantiate`1(T,Engine.Transform,System.Boolean)");
    static readonly int s_cloneT4 = Redirection.Declare("Engine.Object::Instantiate`1(T,Engine.Vector3,Engine.Quaternion)");
    static readonly int s_cloneT5 = Redirection.Declare("Engine.Object::Instantiate`1(T,Engine.Vector3,Engine.Quaternion,Engine.Transform)");
    static readonly int s_template1 = Redirection.Declare("Engine.Object::Instantiate(Engine.TemplateObject)");
    static readonly int s_template2 = Redirection.Declare("Engine.Object::Instantiate(Engine.TemplateObject,Engine.Transform)");
    static readonly int s_template3 = Redirection.Declare("Engine.Object::Instantiate(Engine.TemplateObject,Engine.Transform,System.Boolean)");
    static readonly int s_template4 = Redirection.Declare("Engine.Object::Instantiate(Engine.TemplateObject,Engine.Vector3,Engine.Quaternion)");
    static readonly int s_template5 = Redirection.Declare("Engine.Object::Instantiate(Engine.TemplateObject,Engine.Vector3,Engine.Quaternion,Engine.Transform)");
    static readonly int s_findAll = Redirection.Declare("Engine.Object::FindObjectsOfType(System.Type)");
    static readonly int s_findAllT = Redirection.Declare("Engine.Object::FindObjectsOfType`1()");
    static readonly int s_findOne = Redirection.Declare("Engine.Object::FindObjectOfType(System.Type)");
    static readonly int s_findOneT = Redirection.Declare("Engine.Object::FindObjectOfType`1()");

    // form: 0 plain, 1 under a parent, 2 at a position and rotation.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Object CloneNative(long id, int form, long parent, bool worldSpace, ref Vector3 position, ref Quaternion rotation);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Object[] FindNative(Type type);

    static Object Clone(Object original, int form, Transform parent, bool worldSpace, Vector3 position, Quaternion rotation)
    {
        return CloneNative(IdOf(original), form, (object)parent == null ? 0 : IdOf(parent), worldSpace, ref position, ref rotation);
    }

    /// <summary>Clones the object (a scene object with its children and components, or a template).</summary>
    public static Object Instantiate(Object original)
    {
        if (Redirection.IsRedirected(s_clone1))
            return (Object)Redirection.Invoke(s_clone1, original);
        return Clone(original, 0, null, false, default(Vector3), default(Quaternion));
    }

    /// <summary>Clones the object under the given parent.</summary>
    public static Object Instantiate(Object original, Transform parent)
    {
        if (Redirection.IsRedirected(s_clone2))
            return (Object)Redirection.Invoke(s_clone2, original, parent);
        return Clone(original, 1, parent, false, default(Vector3), default(Quaternion));
    }

    /// <summary>Clones the object under the parent; with instantiateInWorldSpace it keeps its world
    /// placement.</summary>
    public static Object Instantiate(Object original, Transform parent, bool instantiateInWorldSpace)
    {
        if (Redirection.IsRedirected(s_clone3))
            return (Object)Redirection.Invoke(s_clone3, original, parent, instantiateInWorldSpace);
        return Clone(original, 1, parent, instantiateInWorldSpace, default(Vector3), default(Quaternion));
    }

    /// <summary>Clones the object at the given world position and rotation.</summary>
    public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
    {
        if (Redirection.IsRedirected(s_clone4))
            return (Object)Redirection.Invoke(s_clone4, original, position, rotation);
        return Clone(original, 2, null, false, position, rotation);
    }

    /// <summary>Clones the object under the parent at the given world position and rotation.</summary>
    public static Object Instantiate(Object original, Vector3 position, Quaternion rotation, Transform parent)
    {
        if (Redirection.IsRedirected(s_clone5))
            return (Object)Redirection.Invoke(s_clone5, original, position, rotation, parent);
        return Clone(original, 2, parent, false, position, rotation);
    }

    /// <summary>Clones the object, typed.</summary>
    public static T Instantiate<T>(T original) where T : Object
    {
        if (Redirection.IsRedirected(s_cloneT1))
            return (T)Redirection.InvokeGeneric(s_cloneT1, typeof(T), original);
        return (T)Clone(original, 0, null, false, default(Vector3), default(Quaternion));
    }

    /// <summary>Clones the object under the given parent, typed.</summary>
    public static T Instantiate<T>(T original, Transform parent) where T : Object
    {
        if (Redirection.IsRedirected(s_cloneT2))
            return (T)Redirection.InvokeGeneric(s_cloneT2, typeof(T), original, parent);
        return (T)Clone(original, 1, parent, false, default(Vector3), default(Quaternion));
    }

    /// <summary>Clones the object under the parent; with worldPositionStays it keeps its world
    /// placement.</summary>
    public static T Instantiate<T>(T original, Transform parent, bool worldPositionStays) where T : Object
    {
        if (Redirection.IsRedirected(s_cloneT3))
            return (T)Redirection.InvokeGeneric(s_cloneT3, typeof(T), original, parent, worldPositionStays);
        return (T)Clone(original, 1, parent, worldPositionStays, default(Vector3), default(Quaternion));
    }

    /// <summary>Clones the object at the given world position and rotation, typed.</summary>
    public static T Instantiate<T>(T original, Vector3 position, Quaternion rotation) where T : Object
    {
        if (Redirection.IsRedirected(s_cloneT4))
            return (T)Redirection.InvokeGeneric(s_cloneT4, typeof(T), original, position, rotation);
        return (T)Clone(original, 2, null, false, position, rotation);
    }

    /// <summary>Clones the object under the parent at the given world position and rotation, typed.</summary>
    public static T Instantiate<T>(T original, Vector3 position, Quaternion rotation, Transform parent) where T : Object
    {
        if (Redirection.IsRedirected(s_cloneT5))
            return (T)Redirection.InvokeGeneric(s_cloneT5, typeof(T), original, position, rotation, parent);
        return (T)Clone(original, 2, parent, false, position, rotation);
    }

    /// <summary>A new scene object built from the template (a prefab loaded by path), named after
    /// its root + "(Clone)", its class bindings bound as a scene load binds them; null when its objects
    /// do not build (logged).</summary>
    public static SceneObject Instantiate(TemplateObject original)
    {
        if (Redirection.IsRedirected(s_template1))
            return (SceneObject)Redirection.Invoke(s_template1, original);
        return (SceneObject)Clone(original, 0, null, false, default(Vector3), default(Quaternion));
    }

    /// <summary>A new scene object built from the template under the given parent, keeping the
    /// root's stored local placement.</summary>
    public static SceneObject Instantiate(TemplateObject original, Transform parent)
    {
        if (Redirection.IsRedirected(s_template2))
            return (SceneObject)Redirection.Invoke(s_template2, original, parent);
        return (SceneObject)Clone(original, 1, parent, false, default(Vector3), default(Quaternion));
    }

    /// <summary>A new scene object built from the template under the parent; with
    /// instantiateInWorldSpace the root's stored placement is its world placement.</summary>
    public static SceneObject Instantiate(TemplateObject original, Transform parent, bool instantiateInWorldSpace)
    {
        if (Redirection.IsRedirected(s_template3))
            return (SceneObject)Redirection.Invoke(s_template3, original, parent, instantiateInWorldSpace);
        return (SceneObject)Clone(original, 1, parent, instantiateInWorldSpace, default(Vector3), default(Quaternion));
    }

    /// <summary>A new scene object built from the template at the given world position and rotation.</summary>
    public static SceneObject Instantiate(TemplateObject original, Vector3 position, Quaternion rotation)
    {
        if (Redirection.IsRedirected(s_template4))
            return (SceneObject)Redirection.Invoke(s_template4, original, position, rotation);
        return (SceneObject)Clone(original, 2, null, false, position, rotation);
    }

    /// <summary>A new scene object built from the template under the parent at the given world
    /// position and rotation.</summary>
    public static SceneObject Instantiate(TemplateObject original, Vector3 position, Quaternion rotation, Transform parent)
    {
        if (Redirection.IsRedirected(s_template5))
            return (SceneObject)Redirection.Invoke(s_template5, original, position, rotation, parent);
        return (SceneObject)Clone(original, 2, parent, false, position, rotation);
    }

    /// <summary>Every object of the type in the loaded scenes.</summary>
    public static Object[] FindObjectsOfType(Type type)
    {
        if (Redirection.IsRedirected(s_findAll))
            return (Object[])Redirection.Invoke(s_findAll, type);
        return FindNative(type);
    }

    /// <summary>Every object of the type in the loaded scenes, typed.</summary>
    public static T[] FindObjectsOfType<T>() where T : Object
    {
        if (Redirection.IsRedirected(s_findAllT))
            return (T[])Redirection.InvokeGeneric(s_findAllT, typeof(T));
        Object[] found = FindNative(typeof(T));
        T[] typed = new T[found.Length];
        for (int i = 0; i < found.Length; i++)
            typed[i] = (T)found[i];
        return typed;
    }

    /// <summary>The first object of the type in the loaded scenes, or null.</summary>
    public static Object FindObjectOfType(Type type)
    {
        if (Redirection.IsRedirected(s_findOne))
            return (Object)Redirection.Invoke(s_findOne, type);
        Object[] found = FindNative(type);
        return found.Length == 0 ? null : found[0];
    }

    /// <summary>The first object of the type in the loaded scenes, or null; typed.</summary>
    public static T FindObjectOfType<T>() where T : Object
    {
        if (Redirection.IsRedirected(s_findOneT))
            return (T)Redirection.InvokeGeneric(s_findOneT, typeof(T));
        Object[] found = FindNative(typeof(T));
        return found.Length == 0 ? null : (T)found[0];
    }
}

}
