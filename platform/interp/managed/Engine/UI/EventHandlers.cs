namespace Engine.UI {

/// <summary>Base of the UI event handler interfaces.</summary>
/// <remarks>
/// An interpreted component gets an event of a kind when it has a public or private method named
/// "On" + the kind taking the event's data (OnPointerClick(PointerEventData) ...): that makes its object
/// a receiver of the kind. These interfaces only name the methods; declaring them is optional.
/// </remarks>
public interface IEventSystemHandler { }

/// <summary>Handles the pointer enters the object.</summary>
public interface IPointerEnterHandler : IEventSystemHandler {
    /// <summary>Called when the pointer enters the object.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnPointerEnter(PointerEventData eventData);
}

/// <summary>Handles the pointer leaves the object.</summary>
public interface IPointerExitHandler : IEventSystemHandler {
    /// <summary>Called when the pointer leaves the object.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnPointerExit(PointerEventData eventData);
}

/// <summary>Handles a press on the object.</summary>
public interface IPointerDownHandler : IEventSystemHandler {
    /// <summary>Called when a press on the object.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnPointerDown(PointerEventData eventData);
}

/// <summary>Handles the release of a press the object took.</summary>
public interface IPointerUpHandler : IEventSystemHandler {
    /// <summary>Called when the release of a press the object took.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnPointerUp(PointerEventData eventData);
}

/// <summary>Handles a press and release on the object.</summary>
public interface IPointerClickHandler : IEventSystemHandler {
    /// <summary>Called when a press and release on the object.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnPointerClick(PointerEventData eventData);
}

/// <summary>Handles the pointer moves while dragging the object.</summary>
public interface IDragHandler : IEventSystemHandler {
    /// <summary>Called when the pointer moves while dragging the object.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnDrag(PointerEventData eventData);
}

/// <summary>Handles a drag ends over the object.</summary>
public interface IDropHandler : IEventSystemHandler {
    /// <summary>Called when a drag ends over the object.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnDrop(PointerEventData eventData);
}

/// <summary>Handles the wheel turns over the object.</summary>
public interface IScrollHandler : IEventSystemHandler {
    /// <summary>Called when the wheel turns over the object.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnScroll(PointerEventData eventData);
}

/// <summary>Handles every frame while the object is selected.</summary>
public interface IUpdateSelectedHandler : IEventSystemHandler {
    /// <summary>Called when every frame while the object is selected.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnUpdateSelected(BaseEventData eventData);
}

/// <summary>Handles the object becomes selected.</summary>
public interface ISelectHandler : IEventSystemHandler {
    /// <summary>Called when the object becomes selected.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnSelect(BaseEventData eventData);
}

/// <summary>Handles the object stops being selected.</summary>
public interface IDeselectHandler : IEventSystemHandler {
    /// <summary>Called when the object stops being selected.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnDeselect(BaseEventData eventData);
}

/// <summary>Handles an arrow key while the object is selected.</summary>
public interface IMoveHandler : IEventSystemHandler {
    /// <summary>Called when an arrow key while the object is selected.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnMove(AxisEventData eventData);
}

/// <summary>Handles a press that may become a drag.</summary>
public interface IInitializePotentialDragHandler : IEventSystemHandler {
    /// <summary>Called when a press that may become a drag.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnInitializePotentialDrag(PointerEventData eventData);
}

/// <summary>Handles a press moves past the drag threshold.</summary>
public interface IBeginDragHandler : IEventSystemHandler {
    /// <summary>Called when a press moves past the drag threshold.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnBeginDrag(PointerEventData eventData);
}

/// <summary>Handles the release that ends a drag.</summary>
public interface IEndDragHandler : IEventSystemHandler {
    /// <summary>Called when the release that ends a drag.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnEndDrag(PointerEventData eventData);
}

/// <summary>Handles Return while the object is selected.</summary>
public interface ISubmitHandler : IEventSystemHandler {
    /// <summary>Called when Return while the object is selected.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnSubmit(BaseEventData eventData);
}

/// <summary>Handles Escape while the object is selected.</summary>
public interface ICancelHandler : IEventSystemHandler {
    /// <summary>Called when Escape while the object is selected.</summary>
    /// <param name="eventData">A copy of the event's data; its Use() marks the event handled.</param>
    void OnCancel(BaseEventData eventData);
}

}
