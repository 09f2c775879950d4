using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>A sprite in its rectangle, or a plain rectangle of <see cref="Graphic.color"/> without one.</summary>
/// <remarks>A filled image shows the part <see cref="fillAmount"/> of its rectangle from <see cref="fillOrigin"/>: a progress bar.</remarks>
public sealed class Image : Graphic {
    /// <summary>How the image covers its rectangle.</summary>
    public enum Type {
        /// <summary>The whole rectangle.</summary>
        Simple = 0,
        /// <summary>The part <see cref="fillAmount"/> of it.</summary>
        Filled = 3,
    }

    /// <summary>The direction a filled image fills in.</summary>
    public enum FillMethod {
        /// <summary>Along x; origin 0 is the left edge, 1 the right.</summary>
        Horizontal = 0,
        /// <summary>Along y; origin 0 is the bottom edge, 1 the top.</summary>
        Vertical = 1,
    }

    const int TypeField = 0, FillMethodField = 1, FillOriginField = 2;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Sprite GetSprite(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSprite(long id, long sprite);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInt(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetInt(long id, int which, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetFillAmount(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFillAmount(long id, float value);

    /// <summary>The sprite drawn, or null for a plain rectangle; a sprite whose bundle was unloaded reads as null.</summary>
    public Sprite sprite {
        get { return GetSprite(CheckedId()); }
        set { SetSprite(CheckedId(), (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>Whether the image covers its whole rectangle or a filled part of it.</summary>
    public Type type {
        get { return (Type)GetInt(CheckedId(), TypeField); }
        set { SetInt(CheckedId(), TypeField, (int)value); }
    }

    /// <summary>The direction a filled image fills in.</summary>
    public FillMethod fillMethod {
        get { return (FillMethod)GetInt(CheckedId(), FillMethodField); }
        set { SetInt(CheckedId(), FillMethodField, (int)value); }
    }

    /// <summary>Where a filled image starts: 0 the left or bottom edge, 1 the right or top edge.</summary>
    public int fillOrigin {
        get { return GetInt(CheckedId(), FillOriginField); }
        set { SetInt(CheckedId(), FillOriginField, value); }
    }

    /// <summary>The part a filled image shows, from 0 to 1 (other values are clamped).</summary>
    public float fillAmount {
        get { return GetFillAmount(CheckedId()); }
        set { SetFillAmount(CheckedId(), value); }
    }
}

}
