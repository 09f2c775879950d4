using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>A text box: a press focuses it, typed text goes in at the caret, Return ends a single-line edit and Escape ends it restoring the text it had.</summary>
public sealed class InputField : Selectable {
    /// <summary>What Return does.</summary>
    public enum LineType {
        /// <summary>One line; Return ends the editing.</summary>
        SingleLine = 0,
        /// <summary>Wrapped lines; Return ends the editing.</summary>
        MultiLineSubmit = 1,
        /// <summary>Several lines; Return starts a new one.</summary>
        MultiLineNewline = 2,
    }

    const int TextComponent = 0, Placeholder = 1;
    const int CharacterLimit = 0, Lines = 1, CaretPosition = 2;
    const int ReadOnly = 0, IsFocused = 1;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetText(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetTextNative(long id, string value, bool notify);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Graphic GetPart(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetPart(long id, int which, long graphic);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInt(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetInt(long id, int which, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetBool(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetReadOnly(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFocus(long id, bool focused);

    /// <summary>The text; null reads back as empty, a text over <see cref="characterLimit"/> is cut, and a new text raises <see cref="onValueChanged"/>.</summary>
    public string text {
        get { return GetText(CheckedId()); }
        set { SetTextNative(CheckedId(), value, true); }
    }

    /// <summary>Sets the text without raising <see cref="onValueChanged"/>.</summary>
    public void SetTextWithoutNotify(string input)
    {
        SetTextNative(CheckedId(), input, false);
    }

    /// <summary>The text component that shows the text.</summary>
    public Text textComponent {
        get { return (Text)GetPart(CheckedId(), TextComponent); }
        set { SetPart(CheckedId(), TextComponent, (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>The graphic shown while the text is empty.</summary>
    public Graphic placeholder {
        get { return GetPart(CheckedId(), Placeholder); }
        set { SetPart(CheckedId(), Placeholder, (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>The most characters (code points) the text holds; 0 for no limit.</summary>
    public int characterLimit {
        get { return GetInt(CheckedId(), CharacterLimit); }
        set { SetInt(CheckedId(), CharacterLimit, value); }
    }

    /// <summary>What Return does.</summary>
    public LineType lineType {
        get { return (LineType)GetInt(CheckedId(), Lines); }
        set { SetInt(CheckedId(), Lines, (int)value); }
    }

    /// <summary>Whether typing leaves the text as it is.</summary>
    public bool readOnly {
        get { return GetBool(CheckedId(), ReadOnly); }
        set { SetReadOnly(CheckedId(), value); }
    }

    /// <summary>Whether the field is being edited.</summary>
    public bool isFocused {
        get { return GetBool(CheckedId(), IsFocused); }
    }

    /// <summary>The caret's place in code points.</summary>
    public int caretPosition {
        get { return GetInt(CheckedId(), CaretPosition); }
    }

    /// <summary>Starts editing, as a press on the field does.</summary>
    public void ActivateInputField()
    {
        SetFocus(CheckedId(), true);
    }

    /// <summary>Ends editing, raising <see cref="onEndEdit"/>.</summary>
    public void DeactivateInputField()
    {
        SetFocus(CheckedId(), false);
    }

    /// <summary>Raised with the text after every change.</summary>
    public UIEvent<string> onValueChanged {
        get { return UIEventBase.Of<UIEvent<string>>(this, 0); }
    }

    /// <summary>Raised with the text when an editing ends.</summary>
    public UIEvent<string> onEndEdit {
        get { return UIEventBase.Of<UIEvent<string>>(this, 1); }
    }
}

}
