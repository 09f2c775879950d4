using System.Runtime.CompilerServices;
using Engine;

namespace Game.Global {

/// <summary>A table of named colours set in the scene; the newest one created is <see cref="Instance"/>.</summary>
public sealed class ColorPrefab : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern ColorPrefab GetInstanceNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetColorNative(ColorPrefab prefab, string key, out Color color);

    ColorPrefab()
    {
    }

    /// <summary>The newest colour table of the scenes, or null when there is none.</summary>
    public static ColorPrefab Instance {
        get { return GetInstanceNative(); }
    }

    /// <summary>The colour of the first entry named exactly <paramref name="key"/>; opaque white when there is none.</summary>
    public Color GetColor(string key)
    {
        Color color;
        GetColorNative(this, key, out color);
        return color;
    }
}

}
