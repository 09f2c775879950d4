using System;
using System.Globalization;
using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>Base of every engine object a script sees (scene objects, components, assets). Once the engine object
/// is destroyed it compares equal to null and reads as false, like a missing reference.</summary>
// It holds the engine object's handle (its packed id), never a pointer.
public partial class Object {
    // ObjectId packed as generation << 32 | index; 0 for none.
    internal long _id;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool IsAlive(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetName(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetName(long id, string name);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void DestroyNative(long id, float delaySeconds);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void DestroyImmediateNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void DontDestroyOnLoadNative(long id);

    internal bool Alive {
        get { return _id != 0 && IsAlive(_id); }
    }

    /// <summary>The object's name.</summary>
    public string name {
        get { return GetName(CheckedId()); }
        set { SetName(CheckedId(), value); }
    }

    /// <summary>A number that tells this engine object from every other one.</summary>
    public int GetInstanceID()
    {
        return (int)_id;
    }

    // The id of a live object; a destroyed (or never bound) one raises the missing-reference error.
    internal long CheckedId()
    {
        if (!Alive)
            throw new MissingReferenceException("The object of type '" + GetType().Name + "' has been destroyed but you are still trying to access it.");
        return _id;
    }

    internal static long IdOf(Object o)
    {
        if ((object)o == null)
            throw new ArgumentNullException();
        return o.CheckedId();
    }

    /// <summary>Destroys the object at the end of the frame.</summary>
    public static void Destroy(Object obj)
    {
        Destroy(obj, 0f);
    }

    /// <summary>Destroys the object after the given seconds of game time.</summary>
    public static void Destroy(Object obj, float t)
    {
        if (obj)
            DestroyNative(obj._id, t);
    }

    /// <summary>Destroys the object now.</summary>
    public static void DestroyImmediate(Object obj)
    {
        if (obj)
            DestroyImmediateNative(obj._id);
    }

    /// <summary>Keeps the object (its scene object) alive when another scene loads.</summary>
    public static void DontDestroyOnLoad(Object target)
    {
        if (target)
            DontDestroyOnLoadNative(target._id);
    }

    /// <summary>Whether both refer to the same engine object; a destroyed object equals null.</summary>
    public static bool operator ==(Object a, Object b)
    {
        bool aMissing = (object)a == null || !a.Alive;
        bool bMissing = (object)b == null || !b.Alive;
        if (aMissing || bMissing)
            return aMissing && bMissing;
        return a._id == b._id;
    }

    /// <summary>Whether they refer to different engine objects.</summary>
    public static bool operator !=(Object a, Object b)
    {
        return !(a == b);
    }

    /// <summary>Whether the object exists (is not null and not destroyed).</summary>
    public static implicit operator bool(Object o)
    {
        return (object)o != null && o.Alive;
    }

    /// <summary>Whether the other refers to the same engine object.</summary>
    public override bool Equals(object other)
    {
        Object o = other as Object;
        if (other != null && (object)o == null)
            return false;
        return this == o;
    }

    /// <summary>A hash of the engine object's identity.</summary>
    public override int GetHashCode()
    {
        return _id.GetHashCode();
    }

    /// <summary>The object's name and type.</summary>
    public override string ToString()
    {
        return Alive ? GetName(_id) + " (" + GetType().FullName + ")" : "null";
    }

    // A log message's text: "Null" for none, formattable values in the invariant culture.
    internal static string MessageText(object message)
    {
        if (message == null)
            return "Null";
        IFormattable formattable = message as IFormattable;
        return formattable != null ? formattable.ToString(null, CultureInfo.InvariantCulture) : message.ToString();
    }
}

/// <summary>Raised when a script touches an engine object that has been destroyed.</summary>
public class MissingReferenceException : Exception {
    /// <summary>An exception with the given message.</summary>
    public MissingReferenceException(string message)
        : base(message)
    {
    }
}

}
