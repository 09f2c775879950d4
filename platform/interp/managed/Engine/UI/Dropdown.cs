using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>A choice among options; a click opens the list below it, a click on an item sets <see cref="value"/> and closes it.</summary>
public sealed class Dropdown : Selectable {
    /// <summary>One option: its text and an optional sprite.</summary>
    public class OptionData {
        /// <summary>An option without text or sprite.</summary>
        public OptionData() { }
        /// <summary>An option with a text.</summary>
        public OptionData(string text) { this.text = text; }
        /// <summary>An option with a sprite.</summary>
        public OptionData(Sprite image) { this.image = image; }
        /// <summary>An option with a text and a sprite.</summary>
        public OptionData(string text, Sprite image) { this.text = text; this.image = image; }
        /// <summary>The text shown.</summary>
        public string text;
        /// <summary>The sprite shown, or null.</summary>
        public Sprite image;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Text GetCaptionText(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetCaptionText(long id, long text);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetOptionCount(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetOptionText(long id, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Sprite GetOptionImage(long id, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void AddOption(long id, string text, long image);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ClearOptionsNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetValue(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetValueNative(long id, int value, bool notify);
    // 0 refresh the caption, 1 show, 2 hide.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void Act(long id, int what);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetExpanded(long id);

    /// <summary>The text that shows the chosen option.</summary>
    public Text captionText {
        get { return GetCaptionText(CheckedId()); }
        set { SetCaptionText(CheckedId(), (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>A copy of the options; assigning a list replaces them all (use <see cref="AddOptions(List{string})"/> and <see cref="ClearOptions"/> to change them).</summary>
    public List<OptionData> options {
        get {
            long id = CheckedId();
            int count = GetOptionCount(id);
            List<OptionData> copy = new List<OptionData>(count);
            for (int i = 0; i < count; i++)
                copy.Add(new OptionData(GetOptionText(id, i), GetOptionImage(id, i)));
            return copy;
        }
        set {
            ClearOptions();
            if (value != null)
                AddOptions(value);
        }
    }

    /// <summary>Adds options with these texts at the end.</summary>
    public void AddOptions(List<string> texts)
    {
        long id = CheckedId();
        foreach (string t in texts)
            AddOption(id, t, 0);
        Act(id, 0);
    }

    /// <summary>Adds these options at the end.</summary>
    public void AddOptions(List<OptionData> added)
    {
        long id = CheckedId();
        foreach (OptionData o in added)
            AddOption(id, o == null ? "" : o.text, o == null || (object)o.image == null ? 0 : IdOf(o.image));
        Act(id, 0);
    }

    /// <summary>Removes every option.</summary>
    public void ClearOptions()
    {
        ClearOptionsNative(CheckedId());
    }

    /// <summary>The index of the chosen option, clamped to the options; a new value raises <see cref="onValueChanged"/> and updates the caption.</summary>
    public int value {
        get { return GetValue(CheckedId()); }
        set { SetValueNative(CheckedId(), value, true); }
    }

    /// <summary>Sets the chosen option without raising <see cref="onValueChanged"/>.</summary>
    public void SetValueWithoutNotify(int input)
    {
        SetValueNative(CheckedId(), input, false);
    }

    /// <summary>Shows the chosen option's text and sprite in the caption again.</summary>
    public void RefreshShownValue()
    {
        Act(CheckedId(), 0);
    }

    /// <summary>Opens the list.</summary>
    public void Show()
    {
        Act(CheckedId(), 1);
    }

    /// <summary>Closes the list.</summary>
    public void Hide()
    {
        Act(CheckedId(), 2);
    }

    /// <summary>Whether the list is open.</summary>
    public bool expanded {
        get { return GetExpanded(CheckedId()); }
    }

    /// <summary>Raised with the new index whenever the choice changes.</summary>
    public UIEvent<int> onValueChanged {
        get { return UIEventBase.Of<UIEvent<int>>(this, 0); }
    }
}

}
