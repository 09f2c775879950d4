using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>An on/off switch whose <see cref="graphic"/> (the check mark) shows while it is on.</summary>
/// <remarks>In a group, turning one on turns the others off, and the last one on stays on unless the group allows switching off.</remarks>
public sealed class Toggle : Selectable {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetIsOn(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetIsOnNative(long id, bool value, bool notify);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern ToggleGroup GetGroup(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetGroup(long id, long group);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Graphic GetGraphic(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetGraphic(long id, long graphic);

    /// <summary>Whether the toggle is on; setting a new state raises <see cref="onValueChanged"/>.</summary>
    public bool isOn {
        get { return GetIsOn(CheckedId()); }
        set { SetIsOnNative(CheckedId(), value, true); }
    }

    /// <summary>Sets the state without raising <see cref="onValueChanged"/>.</summary>
    public void SetIsOnWithoutNotify(bool value)
    {
        SetIsOnNative(CheckedId(), value, false);
    }

    /// <summary>The group the toggle belongs to, or null.</summary>
    public ToggleGroup group {
        get { return GetGroup(CheckedId()); }
        set { SetGroup(CheckedId(), (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>The graphic shown while the toggle is on.</summary>
    public Graphic graphic {
        get { return GetGraphic(CheckedId()); }
        set { SetGraphic(CheckedId(), (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>Raised with the new state whenever it changes.</summary>
    public UIEvent<bool> onValueChanged {
        get { return UIEventBase.Of<UIEvent<bool>>(this, 0); }
    }
}

/// <summary>Keeps at most one of its toggles on.</summary>
public sealed class ToggleGroup : UIBehaviour {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetAllowSwitchOff(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetAllowSwitchOff(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Toggle GetActiveToggle(long id, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetAllTogglesOffNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void NotifyToggleOnNative(long id, long toggle);

    /// <summary>Whether the last toggle on may be switched off.</summary>
    public bool allowSwitchOff {
        get { return GetAllowSwitchOff(CheckedId()); }
        set { SetAllowSwitchOff(CheckedId(), value); }
    }

    /// <summary>The toggles that are on, in the order they joined.</summary>
    public IEnumerable<Toggle> ActiveToggles()
    {
        List<Toggle> on = new List<Toggle>();
        long id = CheckedId();
        for (int i = 0; ; i++) {
            Toggle t = GetActiveToggle(id, i);
            if ((object)t == null)
                break;
            on.Add(t);
        }
        return on;
    }

    /// <summary>Whether any toggle of the group is on.</summary>
    public bool AnyTogglesOn()
    {
        return (object)GetActiveToggle(CheckedId(), 0) != null;
    }

    /// <summary>Turns every toggle of the group off, raising their events.</summary>
    public void SetAllTogglesOff()
    {
        SetAllTogglesOffNative(CheckedId());
    }

    /// <summary>Turns the group's other toggles off, raising their events.</summary>
    /// <param name="toggle">The toggle that stays on.</param>
    public void NotifyToggleOn(Toggle toggle)
    {
        NotifyToggleOnNative(CheckedId(), IdOf(toggle));
    }
}

}
