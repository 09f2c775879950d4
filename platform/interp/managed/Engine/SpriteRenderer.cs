using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>Draws a sprite at its object's place in the world, seen through the cameras.</summary>
public sealed class SpriteRenderer : Behaviour {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetColor(long id, out Color color);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetColor(long id, ref Color color);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetFlag(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFlag(long id, int which, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetSortingOrder(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSortingOrder(long id, int value);

    SpriteRenderer()
    {
    }

    /// <summary>The tint the sprite is drawn with.</summary>
    public Color color {
        get { Color c; GetColor(CheckedId(), out c); return c; }
        set { SetColor(CheckedId(), ref value); }
    }

    /// <summary>Whether the sprite is drawn mirrored left to right.</summary>
    public bool flipX {
        get { return GetFlag(CheckedId(), 0); }
        set { SetFlag(CheckedId(), 0, value); }
    }

    /// <summary>Whether the sprite is drawn upside down.</summary>
    public bool flipY {
        get { return GetFlag(CheckedId(), 1); }
        set { SetFlag(CheckedId(), 1, value); }
    }

    /// <summary>Draw order among sprites: higher ones are drawn over lower ones.</summary>
    public int sortingOrder {
        get { return GetSortingOrder(CheckedId()); }
        set { SetSortingOrder(CheckedId(), value); }
    }
}

}
