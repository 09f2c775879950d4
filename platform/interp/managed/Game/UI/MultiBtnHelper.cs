using System;
using System.Runtime.CompilerServices;
using Engine;
using Engine.UI;

namespace Game.UI {

/// <summary>One tab button of a <see cref="MultiBtnHelper"/> as it is now: a copy, changing it changes nothing.</summary>
public sealed class BtnMsg {
    /// <summary>The button.</summary>
    public Button btn;
    /// <summary>Shown while the button is selected.</summary>
    public Sprite onSelectSprite;
    /// <summary>Shown while it is not.</summary>
    public Sprite onUnselectSrpite;
    /// <summary>Whether it is the selected one.</summary>
    public bool isSelect;
}

/// <summary>A group of mutually exclusive tab buttons. Enabling selects the default button and raises
/// <see cref="selectActionEvent"/> for it twice (directly, then through <see cref="ButtonClick"/>); a click
/// on a button selects it; disabling removes every click listener of the buttons.</summary>
public sealed class MultiBtnHelper : ScriptComponent {
    const int IsHasDefaultSelect = 0, IsCustomSize = 1;
    const int DefaultSelectIndex = 0, MaxCanvasOrder = 1;
    const int OriginSize = 0, ClickSize = 1;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ButtonClickNative(MultiBtnHelper self, SceneObject obj);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ActiveBtnWithIndexNative(MultiBtnHelper self, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ResetStateNative(MultiBtnHelper self);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetBtnCount(MultiBtnHelper self);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Button GetBtn(MultiBtnHelper self, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Sprite GetBtnSprite(MultiBtnHelper self, int index, bool selected);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetBtnIsSelect(MultiBtnHelper self, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetBool(MultiBtnHelper self, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetBool(MultiBtnHelper self, int which, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInt(MultiBtnHelper self, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetInt(MultiBtnHelper self, int which, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetSize(MultiBtnHelper self, int which, out Vector2 value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSize(MultiBtnHelper self, int which, ref Vector2 value);

    MultiBtnHelper()
    {
    }

    /// <summary>Raised with the selected button's scene object.</summary>
    public event Action<SceneObject> selectActionEvent {
        add { EventRelay.Add(this, GameEvent.Select, value); }
        remove { EventRelay.Remove(this, GameEvent.Select, value); }
    }

    /// <summary>Whether <see cref="defaultSelectIndex"/> names the default button (else the first).</summary>
    public bool isHasDefaultSelect {
        get { return GetBool(this, IsHasDefaultSelect); }
        set { SetBool(this, IsHasDefaultSelect, value); }
    }

    /// <summary>The default button's index, with <see cref="isHasDefaultSelect"/>.</summary>
    public int defaultSelectIndex {
        get { return GetInt(this, DefaultSelectIndex); }
        set { SetInt(this, DefaultSelectIndex, value); }
    }

    /// <summary>The sorting order <see cref="ActiveBtnWithIndex"/> gives the selected button's canvas.</summary>
    public int maxCanvasOrder {
        get { return GetInt(this, MaxCanvasOrder); }
        set { SetInt(this, MaxCanvasOrder, value); }
    }

    /// <summary>Whether selecting resizes the buttons to <see cref="clickSize"/> and <see cref="originSize"/>.</summary>
    public bool isCustomSize {
        get { return GetBool(this, IsCustomSize); }
        set { SetBool(this, IsCustomSize, value); }
    }

    /// <summary>The size of a button that is not selected, with <see cref="isCustomSize"/>.</summary>
    public Vector2 originSize {
        get { Vector2 v; GetSize(this, OriginSize, out v); return v; }
        set { SetSize(this, OriginSize, ref value); }
    }

    /// <summary>The size of the selected button, with <see cref="isCustomSize"/>.</summary>
    public Vector2 clickSize {
        get { Vector2 v; GetSize(this, ClickSize, out v); return v; }
        set { SetSize(this, ClickSize, ref value); }
    }

    /// <summary>Selects the button whose scene object is <paramref name="obj"/> and raises
    /// <see cref="selectActionEvent"/>; any other object leaves every button unselected and raises nothing.</summary>
    public void ButtonClick(SceneObject obj)
    {
        ButtonClickNative(this, obj);
    }

    /// <summary>Shows button <paramref name="index"/> as selected and orders the buttons' canvases, the
    /// selected one on top, without raising the event.</summary>
    public void ActiveBtnWithIndex(int index)
    {
        ActiveBtnWithIndexNative(this, index);
    }

    /// <summary>Shows every button as not selected.</summary>
    public void ResetState()
    {
        ResetStateNative(this);
    }

    /// <summary>The buttons in order, as copies.</summary>
    public BtnMsg[] GetBtnMsgs()
    {
        int count = GetBtnCount(this);
        BtnMsg[] msgs = new BtnMsg[count];
        for (int i = 0; i < count; i++) {
            msgs[i] = new BtnMsg {
                btn = GetBtn(this, i),
                onSelectSprite = GetBtnSprite(this, i, true),
                onUnselectSrpite = GetBtnSprite(this, i, false),
                isSelect = GetBtnIsSelect(this, i),
            };
        }
        return msgs;
    }
}

}
