using System;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;
using Engine;

namespace Velmor.Core {

/// <summary>Assets and scenes by path from the content packages: sprites, text assets, template objects (prefabs).</summary>
/// <remarks>
/// Every load takes a handle of its own that is not kept: the bundles stay loaded until the package's
/// unload-all operations, and <see cref="Unload"/> (which knows shared handles only) does not find it.
/// A package that is null means the default package. Failures are logged by the content runtime and
/// read as null. Main thread.
/// </remarks>
public static class AssetMgr {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetRuntimeMode();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Engine.Object LoadNative(string path, string package, bool hasPackage, int type);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void LoadAsyncNative(string path, string package, bool hasPackage, int type, Action<Engine.Object> done);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void UnloadNative(string path, string package);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void RemoveUnusedAssetsNative();

    /// <summary>Whether assets come from packages (the loading mode is not Develop).</summary>
    public static bool RuntimeMode {
        get { return GetRuntimeMode(); }
    }

    // The bundle entry type a typed load filters by (0 any).
    static int TypeCode(System.Type type)
    {
        if (type == null || type == typeof(Engine.Object))
            return 0;
        if (type == typeof(TextAsset))
            return 1;
        if (type == typeof(Sprite))
            return 3;
        if (type == typeof(AudioClip))
            return 5;
        if (type == typeof(TemplateObject))
            return 7;
        throw new ArgumentException(type.FullName + " is not an asset type a bundle holds");
    }

    /// <summary>The asset at <paramref name="path"/> in the default package, or null.</summary>
    public static Engine.Object Load(string path)
    {
        return LoadNative(path, null, false, 0);
    }

    /// <summary>The asset at <paramref name="path"/> in <paramref name="package"/>, or null.</summary>
    public static Engine.Object Load(string path, string package)
    {
        return LoadNative(path, package, package != null, 0);
    }

    /// <summary>The asset at <paramref name="path"/> in the default package; <paramref name="type"/> is accepted and not used.</summary>
    public static Engine.Object Load(string path, System.Type type)
    {
        return LoadNative(path, null, false, 0);
    }

    /// <summary>The asset at <paramref name="path"/> in <paramref name="package"/>; <paramref name="type"/> is accepted and not used.</summary>
    public static Engine.Object Load(string path, string package, System.Type type)
    {
        return LoadNative(path, package, package != null, 0);
    }

    /// <summary>The asset of type <typeparamref name="T"/> at <paramref name="path"/>, or null (none of that name and type).</summary>
    /// <exception cref="InvalidCastException">When a shared handle already holds the path's asset as another type.</exception>
    public static T Load<T>(string path) where T : Engine.Object
    {
        return (T)LoadNative(path, null, false, TypeCode(typeof(T)));
    }

    /// <summary>The asset of type <typeparamref name="T"/> at <paramref name="path"/> in <paramref name="package"/>, or null.</summary>
    public static T Load<T>(string path, string package) where T : Engine.Object
    {
        return (T)LoadNative(path, package, package != null, TypeCode(typeof(T)));
    }

    /// <summary>Loads the asset at <paramref name="path"/> without blocking the frame; the task completes on the main thread with the asset or null.</summary>
    public static Task<Engine.Object> LoadAsync(string path)
    {
        return LoadAsync<Engine.Object>(path, null);
    }

    /// <summary>Loads the asset at <paramref name="path"/> in <paramref name="package"/> without blocking the frame.</summary>
    public static Task<Engine.Object> LoadAsync(string path, string package)
    {
        return LoadAsync<Engine.Object>(path, package);
    }

    /// <summary>Loads the asset at <paramref name="path"/>; <paramref name="type"/> is accepted and not used.</summary>
    public static Task<Engine.Object> LoadAsync(string path, System.Type type)
    {
        return LoadAsync<Engine.Object>(path, null);
    }

    /// <summary>Loads the asset at <paramref name="path"/> in <paramref name="package"/>; <paramref name="type"/> is accepted and not used.</summary>
    public static Task<Engine.Object> LoadAsync(string path, string package, System.Type type)
    {
        return LoadAsync<Engine.Object>(path, package);
    }

    /// <summary>Loads the asset of type <typeparamref name="T"/> at <paramref name="path"/> without blocking the frame.</summary>
    public static Task<T> LoadAsync<T>(string path) where T : Engine.Object
    {
        return LoadAsync<T>(path, null);
    }

    /// <summary>Loads the asset of type <typeparamref name="T"/> at <paramref name="path"/> in <paramref name="package"/> without blocking the frame.</summary>
    public static Task<T> LoadAsync<T>(string path, string package) where T : Engine.Object
    {
        var signal = new TaskCompletionSource<T>();
        int type = TypeCode(typeof(T));
        LoadAsyncNative(path, package, package != null, type, asset => {
            T typed = asset as T;
            if ((object)asset != null && (object)typed == null)
                signal.SetException(new InvalidCastException(path + " is a " + asset.GetType().Name + ", not a " + typeof(T).Name));
            else
                signal.SetResult(typed);
        });
        return signal.Task;
    }

    /// <summary>Unloads the shared handle of <paramref name="path"/>; a null or empty package is the default one.</summary>
    public static void Unload(string path, string package = null)
    {
        UnloadNative(path, package);
    }

    /// <summary>Releases every parked bundle at once.</summary>
    public static void RemoveUnusedAssets()
    {
        RemoveUnusedAssetsNative();
    }
}

}
