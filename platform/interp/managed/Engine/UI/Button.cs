namespace Engine.UI {

/// <summary>A control that raises <see cref="onClick"/> on a left click released over it and on submit, while interactable.</summary>
public sealed class Button : Selectable {
    /// <summary>The click event; listeners added here run after the scene's persistent calls.</summary>
    public UIEvent onClick {
        get { return UIEventBase.Of<UIEvent>(this, 0); }
    }
}

}
