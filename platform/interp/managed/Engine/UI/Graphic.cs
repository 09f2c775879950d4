using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>Something a canvas draws and the pointer can hit.</summary>
public abstract class Graphic : UIBehaviour {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetColor(long id, out Color value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetColor(long id, ref Color value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetRaycastTarget(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetRaycastTarget(long id, bool value);

    /// <summary>The colour the graphic is drawn in (a sprite is multiplied by it).</summary>
    public Color color {
        get { Color c; GetColor(CheckedId(), out c); return c; }
        set { SetColor(CheckedId(), ref value); }
    }

    /// <summary>Whether the pointer hits this graphic (and so the components above it in the hierarchy).</summary>
    public bool raycastTarget {
        get { return GetRaycastTarget(CheckedId()); }
        set { SetRaycastTarget(CheckedId(), value); }
    }
}

}
