using System.Runtime.CompilerServices;
using Engine;

namespace Game.Map {

/// <summary>The map's bounds: two marker transforms set in the scene.</summary>
public sealed class MapEdge : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Transform GetCorner(MapEdge edge, int which);

    MapEdge()
    {
    }

    /// <summary>The marker of the map's top-left corner, or null when the scene sets none.</summary>
    public Transform leftTop { get { return GetCorner(this, 0); } }

    /// <summary>The marker of the map's bottom-right corner, or null when the scene sets none.</summary>
    public Transform rightDown { get { return GetCorner(this, 1); } }
}

}
