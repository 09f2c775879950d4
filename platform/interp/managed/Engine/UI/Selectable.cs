using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Engine.UI {

/// <summary>The tints a selectable puts over its target graphic in each state; laid out as the native block.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct ColorBlock {
    /// <summary>Interactable, not under the pointer.</summary>
    public Color normalColor;
    /// <summary>Under the pointer.</summary>
    public Color highlightedColor;
    /// <summary>Pressed.</summary>
    public Color pressedColor;
    /// <summary>Selected by the event system.</summary>
    public Color selectedColor;
    /// <summary>Not interactable.</summary>
    public Color disabledColor;
    /// <summary>Multiplies every tint.</summary>
    public float colorMultiplier;
}

/// <summary>Base of the controls the player works: interactable or not, a target graphic tinted by state, selection and arrow-key navigation.</summary>
public class Selectable : UIBehaviour {
    /// <summary>How a selectable shows its state.</summary>
    public enum Transition {
        /// <summary>It does not.</summary>
        None = 0,
        /// <summary>By tinting the target graphic with <see cref="colors"/>.</summary>
        ColorTint = 1,
    }

    const int Interactable = 0, IsInteractableNow = 1;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetBool(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetInteractable(long id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Graphic GetTargetGraphic(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetTargetGraphic(long id, long graphic);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetTransition(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetTransition(long id, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void GetColors(long id, out ColorBlock value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetColors(long id, ref ColorBlock value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SelectNative(long id);

    /// <summary>Whether the control takes input; one that is not takes no clicks, and they reach nothing behind it.</summary>
    public bool interactable {
        get { return GetBool(CheckedId(), Interactable); }
        set { SetInteractable(CheckedId(), value); }
    }

    /// <summary>The graphic tinted by the control's state.</summary>
    public Graphic targetGraphic {
        get { return GetTargetGraphic(CheckedId()); }
        set { SetTargetGraphic(CheckedId(), (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>How the control shows its state.</summary>
    public Transition transition {
        get { return (Transition)GetTransition(CheckedId()); }
        set { SetTransition(CheckedId(), (int)value); }
    }

    /// <summary>The tints of each state.</summary>
    public ColorBlock colors {
        get { ColorBlock c; GetColors(CheckedId(), out c); return c; }
        set { SetColors(CheckedId(), ref value); }
    }

    /// <summary>Whether the control is interactable, enabled and on an active object.</summary>
    public bool IsInteractable()
    {
        return GetBool(CheckedId(), IsInteractableNow);
    }

    /// <summary>Makes this control the event system's selected object.</summary>
    public void Select()
    {
        SelectNative(CheckedId());
    }
}

}
