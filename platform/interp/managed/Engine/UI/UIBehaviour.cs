namespace Engine.UI {

/// <summary>Base of the UI toolkit's components.</summary>
public class UIBehaviour : Behaviour {
    /// <summary>Whether the component is enabled on an active object.</summary>
    public bool IsActive()
    {
        return isActiveAndEnabled;
    }

    /// <summary>The transform of the component's object as the rectangle it is.</summary>
    public RectTransform rectTransform {
        get { return transform as RectTransform; }
    }
}

}
