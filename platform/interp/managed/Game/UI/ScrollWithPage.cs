using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Game.UI {

/// <summary>A page indicator: one marker per page, the current one standing out, with previous and next
/// buttons that wrap around. Pages count from 1.</summary>
public sealed class ScrollWithPage : ScriptComponent {
    const int CurrentPage = 0, TotalPage = 1, PerPageItemCount = 2;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetPageCountNative(ScrollWithPage self, int pageCount);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void TurnNative(ScrollWithPage self, int direction);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInt(ScrollWithPage self, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetPerPageItemCount(ScrollWithPage self, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern RectTransform GetContent(ScrollWithPage self);

    ScrollWithPage()
    {
    }

    /// <summary>Raised after every redraw of the markers (a page count set, a page turned).</summary>
    public event Action PageChangeEvent {
        add { EventRelay.Add(this, GameEvent.PageChange, value); }
        remove { EventRelay.Remove(this, GameEvent.PageChange, value); }
    }

    /// <summary>The current page (1 after <see cref="SetPageCount"/>).</summary>
    public int currentPage { get { return GetInt(this, CurrentPage); } }
    /// <summary>The number of pages.</summary>
    public int totalPage { get { return GetInt(this, TotalPage); } }

    /// <summary>Items per page, kept for the game code.</summary>
    public int perPageItemCount {
        get { return GetInt(this, PerPageItemCount); }
        set { SetPerPageItemCount(this, value); }
    }

    /// <summary>The paged content's rectangle, kept for the game code.</summary>
    public RectTransform content { get { return GetContent(this); } }

    /// <summary>Shows <paramref name="pageCount"/> markers labelled from 1, makes page 1 current and redraws.</summary>
    public void SetPageCount(int pageCount)
    {
        SetPageCountNative(this, pageCount);
    }

    /// <summary>The previous page; from page 1 the last one.</summary>
    public void PrePage()
    {
        TurnNative(this, -1);
    }

    /// <summary>The next page; from the last one page 1.</summary>
    public void NextPage()
    {
        TurnNative(this, 1);
    }

    /// <summary>Redraws the markers and raises <see cref="PageChangeEvent"/>.</summary>
    public void RefreshPageCount()
    {
        TurnNative(this, 0);
    }

    /// <summary>The current page.</summary>
    public int GetPageNum()
    {
        return currentPage;
    }
}

}
