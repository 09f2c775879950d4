using System;
using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>Settings kept on the device between starts: 32-bit integers, floats and strings, one value
/// per key, in "PlayerPrefs.json" of the game's data directory. Changes are written at the end of the
/// frame in which they were made, by <see cref="Save"/>, and at shutdown, always whole (a crash leaves
/// the old file or the new one). Main thread.</summary>
public static class PlayerPrefs {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetIntNative(string key, int defaultValue);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetFloatNative(string key, float defaultValue);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetStringNative(string key, string defaultValue);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetIntNative(string key, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFloatNative(string key, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetStringNative(string key, string value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool HasKeyNative(string key);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void DeleteKeyNative(string key);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void DeleteAllNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool SaveNative();

    static string Key(string key)
    {
        if (key == null)
            throw new ArgumentNullException("key");
        return key;
    }

    /// <summary>The integer stored under <paramref name="key"/>, or <paramref name="defaultValue"/> when
    /// the key is absent or holds another type.</summary>
    public static int GetInt(string key, int defaultValue = 0) { return GetIntNative(Key(key), defaultValue); }
    /// <summary>The float stored under <paramref name="key"/>, or <paramref name="defaultValue"/> when
    /// the key is absent or holds another type.</summary>
    public static float GetFloat(string key, float defaultValue = 0) { return GetFloatNative(Key(key), defaultValue); }
    /// <summary>The string stored under <paramref name="key"/>, or <paramref name="defaultValue"/> when
    /// the key is absent or holds another type.</summary>
    public static string GetString(string key, string defaultValue = "") { return GetStringNative(Key(key), defaultValue ?? ""); }
    /// <summary>Stores an integer under <paramref name="key"/>, replacing what it held.</summary>
    public static void SetInt(string key, int value) { SetIntNative(Key(key), value); }
    /// <summary>Stores a float under <paramref name="key"/>, replacing what it held.</summary>
    public static void SetFloat(string key, float value) { SetFloatNative(Key(key), value); }
    /// <summary>Stores a string under <paramref name="key"/>, replacing what it held; null stores "".</summary>
    public static void SetString(string key, string value) { SetStringNative(Key(key), value ?? ""); }
    /// <summary>Whether <paramref name="key"/> holds a value of any type.</summary>
    public static bool HasKey(string key) { return HasKeyNative(Key(key)); }
    /// <summary>Removes <paramref name="key"/> and its value.</summary>
    public static void DeleteKey(string key) { DeleteKeyNative(Key(key)); }
    /// <summary>Removes every key.</summary>
    public static void DeleteAll() { DeleteAllNative(); }
    /// <summary>Writes the pending changes now; false (logged) when the file cannot be written.</summary>
    public static bool Save() { return SaveNative(); }
}

}
