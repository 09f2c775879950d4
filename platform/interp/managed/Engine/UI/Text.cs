using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>Where a text sits in its rectangle.</summary>
public enum TextAnchor {
    /// <summary>Top, left.</summary>
    UpperLeft = 0,
    /// <summary>Top, centred.</summary>
    UpperCenter = 1,
    /// <summary>Top, right.</summary>
    UpperRight = 2,
    /// <summary>Middle, left.</summary>
    MiddleLeft = 3,
    /// <summary>Middle, centred.</summary>
    MiddleCenter = 4,
    /// <summary>Middle, right.</summary>
    MiddleRight = 5,
    /// <summary>Bottom, left.</summary>
    LowerLeft = 6,
    /// <summary>Bottom, centred.</summary>
    LowerCenter = 7,
    /// <summary>Bottom, right.</summary>
    LowerRight = 8,
}

/// <summary>The style of a text's font.</summary>
public enum FontStyle {
    /// <summary>Upright, regular weight.</summary>
    Normal = 0,
    /// <summary>Bold.</summary>
    Bold = 1,
    /// <summary>Italic.</summary>
    Italic = 2,
    /// <summary>Bold and italic.</summary>
    BoldAndItalic = 3,
}

/// <summary>What a line longer than the rectangle's width does.</summary>
public enum HorizontalWrapMode {
    /// <summary>It wraps at the width.</summary>
    Wrap = 0,
    /// <summary>It runs past the rectangle.</summary>
    Overflow = 1,
}

/// <summary>What lines below the rectangle's bottom do.</summary>
public enum VerticalWrapMode {
    /// <summary>Lines that do not fit whole are not drawn.</summary>
    Truncate = 0,
    /// <summary>They run past the rectangle.</summary>
    Overflow = 1,
}

/// <summary>A text drawn in its rectangle, with optional rich-text colour tags.</summary>
public sealed class Text : Graphic {
    const int FontSize = 0, Style = 1, Alignment = 2, HorizontalOverflow = 3, VerticalOverflow = 4;
    const int LineSpacing = 0, PreferredWidth = 1, PreferredHeight = 2;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetText(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetText(long id, string value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetFont(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFont(long id, string value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInt(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetInt(long id, int which, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetFloat(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetLineSpacing(long id, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetRichText(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetRichText(long id, bool value);

    /// <summary>The text shown; null reads back as an empty text.</summary>
    public string text {
        get { return GetText(CheckedId()); }
        set { SetText(CheckedId(), value); }
    }

    /// <summary>The path of the font file the text is drawn with; empty for the default CJK font.</summary>
    /// <remarks>A font that cannot be opened is logged once and the text is not drawn.</remarks>
    public string font {
        get { return GetFont(CheckedId()); }
        set { SetFont(CheckedId(), value); }
    }

    /// <summary>The size of the font in canvas units, from 0 to 1000.</summary>
    public int fontSize {
        get { return GetInt(CheckedId(), FontSize); }
        set { SetInt(CheckedId(), FontSize, value); }
    }

    /// <summary>Bold, italic, both or neither.</summary>
    public FontStyle fontStyle {
        get { return (FontStyle)GetInt(CheckedId(), Style); }
        set { SetInt(CheckedId(), Style, (int)value); }
    }

    /// <summary>Where the text sits in its rectangle.</summary>
    public TextAnchor alignment {
        get { return (TextAnchor)GetInt(CheckedId(), Alignment); }
        set { SetInt(CheckedId(), Alignment, (int)value); }
    }

    /// <summary>Whether long lines wrap at the rectangle's width.</summary>
    public HorizontalWrapMode horizontalOverflow {
        get { return (HorizontalWrapMode)GetInt(CheckedId(), HorizontalOverflow); }
        set { SetInt(CheckedId(), HorizontalOverflow, (int)value); }
    }

    /// <summary>Whether lines below the rectangle are cut off.</summary>
    public VerticalWrapMode verticalOverflow {
        get { return (VerticalWrapMode)GetInt(CheckedId(), VerticalOverflow); }
        set { SetInt(CheckedId(), VerticalOverflow, (int)value); }
    }

    /// <summary>The distance between lines as a multiple of the font's line height.</summary>
    public float lineSpacing {
        get { return GetFloat(CheckedId(), LineSpacing); }
        set { SetLineSpacing(CheckedId(), value); }
    }

    /// <summary>Whether colour tags (&lt;color=#rrggbb&gt;...&lt;/color&gt;) colour the text instead of being shown.</summary>
    public bool supportRichText {
        get { return GetRichText(CheckedId()); }
        set { SetRichText(CheckedId(), value); }
    }

    /// <summary>The width the text needs on one line per line feed, in canvas units.</summary>
    public float preferredWidth {
        get { return GetFloat(CheckedId(), PreferredWidth); }
    }

    /// <summary>The height the text needs on one line per line feed, in canvas units.</summary>
    public float preferredHeight {
        get { return GetFloat(CheckedId(), PreferredHeight); }
    }
}

}
