using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Engine.UI {

/// <summary>The kinds of UI events, numbered as an event trigger's entries carry them.</summary>
public enum EventTriggerType {
    /// <summary>The pointer entered the object.</summary>
    PointerEnter = 0,
    /// <summary>The pointer left the object.</summary>
    PointerExit = 1,
    /// <summary>A press on the object.</summary>
    PointerDown = 2,
    /// <summary>The release of a press the object took.</summary>
    PointerUp = 3,
    /// <summary>A press and release on the object.</summary>
    PointerClick = 4,
    /// <summary>The pointer moved while dragging the object.</summary>
    Drag = 5,
    /// <summary>A drag ended over the object.</summary>
    Drop = 6,
    /// <summary>The wheel turned over the object.</summary>
    Scroll = 7,
    /// <summary>Every frame while the object is selected.</summary>
    UpdateSelected = 8,
    /// <summary>The object became selected.</summary>
    Select = 9,
    /// <summary>The object stopped being selected.</summary>
    Deselect = 10,
    /// <summary>An arrow key while the object is selected.</summary>
    Move = 11,
    /// <summary>A press that may become a drag.</summary>
    InitializePotentialDrag = 12,
    /// <summary>A press moved past the drag threshold.</summary>
    BeginDrag = 13,
    /// <summary>The release that ends a drag.</summary>
    EndDrag = 14,
    /// <summary>Return while the object is selected.</summary>
    Submit = 15,
    /// <summary>Escape while the object is selected.</summary>
    Cancel = 16,
}

/// <summary>The four directions of a move event, or none.</summary>
public enum MoveDirection {
    /// <summary>Towards smaller x.</summary>
    Left = 0,
    /// <summary>Towards larger y.</summary>
    Up = 1,
    /// <summary>Towards larger x.</summary>
    Right = 2,
    /// <summary>Towards smaller y.</summary>
    Down = 3,
    /// <summary>No direction.</summary>
    None = 4,
}

// What the native event data hands over, laid out as Interp's C++ twins (ui_event_data.h).
[StructLayout(LayoutKind.Sequential)]
internal struct EventDataObjects {
    public long currentRaycast, enter, press, rawPress, lastPress, drag;
    public long selected;
}

[StructLayout(LayoutKind.Sequential)]
internal struct EventDataState {
    public int moveDir, pointerId, button, clickCount;
    public Vector2 position, delta, pressPosition, scrollDelta, moveVector;
    public float clickTime;
    public int flags;
}

/// <summary>What every UI event carries. A copy made for the managed handlers of one event.</summary>
public class BaseEventData {
    internal const int EligibleForClick = 1, Dragging = 2, Pressed = 4, Used = 8, Pointer = 16, Axis = 32;

    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern SceneObject ObjectOf(long id);

    internal long _selected;
    bool _used;

    /// <summary>Whether a handler marked the event handled (a scroll view then ignores it, for example).</summary>
    public bool used { get { return _used; } }

    /// <summary>Marks the event handled.</summary>
    public void Use()
    {
        _used = true;
    }

    /// <summary>The event system's selected object when the event was sent.</summary>
    public SceneObject selectedObject { get { return ObjectOf(_selected); } }

    // The managed copy of a native event's data, made by the bridge.
    internal static BaseEventData FromNative(EventDataObjects objects, EventDataState state)
    {
        BaseEventData data;
        if ((state.flags & Axis) != 0)
            data = new AxisEventData { moveDir = (MoveDirection)state.moveDir, moveVector = state.moveVector };
        else if ((state.flags & Pointer) != 0)
            data = new PointerEventData(objects, state);
        else
            data = new BaseEventData();
        data._selected = objects.selected;
        data._used = (state.flags & Used) != 0;
        return data;
    }
}

/// <summary>One pointer (the mouse, or one touch) as the event system tracks it; positions are screen pixels, origin bottom-left, y up.</summary>
public class PointerEventData : BaseEventData {
    /// <summary>The buttons of a mouse.</summary>
    public enum InputButton {
        /// <summary>The left button (and every touch).</summary>
        Left = 0,
        /// <summary>The right button.</summary>
        Right = 1,
        /// <summary>The middle button.</summary>
        Middle = 2,
    }

    long _currentRaycast, _enter, _press, _rawPress, _lastPress, _drag;

    /// <summary>A pointer's data for code of its own (tests, simulated input): the mouse, nothing under it.</summary>
    public PointerEventData()
    {
        pointerId = -1;
    }

    internal PointerEventData(EventDataObjects o, EventDataState s)
    {
        _currentRaycast = o.currentRaycast;
        _enter = o.enter;
        _press = o.press;
        _rawPress = o.rawPress;
        _lastPress = o.lastPress;
        _drag = o.drag;
        pointerId = s.pointerId;
        button = (InputButton)s.button;
        clickCount = s.clickCount;
        position = s.position;
        delta = s.delta;
        pressPosition = s.pressPosition;
        scrollDelta = s.scrollDelta;
        clickTime = s.clickTime;
        eligibleForClick = (s.flags & EligibleForClick) != 0;
        dragging = (s.flags & Dragging) != 0;
        pressed = (s.flags & Pressed) != 0;
    }

    /// <summary>-1 for the mouse, 0 and up for touches.</summary>
    public int pointerId;
    /// <summary>The button of the press.</summary>
    public InputButton button;
    /// <summary>The pointer's position.</summary>
    public Vector2 position;
    /// <summary>How far the pointer moved since its previous event.</summary>
    public Vector2 delta;
    /// <summary>Where the press began.</summary>
    public Vector2 pressPosition;
    /// <summary>The wheel's steps of a scroll event, y up.</summary>
    public Vector2 scrollDelta;
    /// <summary>Clicks in a row (a double click counts 2).</summary>
    public int clickCount;
    /// <summary>The unscaled time of the last click.</summary>
    public float clickTime;
    /// <summary>Whether a release now would be a click.</summary>
    public bool eligibleForClick;
    /// <summary>Whether the pointer is dragging.</summary>
    public bool dragging;
    /// <summary>Whether the pointer is pressed.</summary>
    public bool pressed;

    /// <summary>The topmost object under the pointer.</summary>
    public SceneObject pointerCurrentRaycast { get { return ObjectOf(_currentRaycast); } }
    /// <summary>The object the pointer is over (its enter event was sent).</summary>
    public SceneObject pointerEnter { get { return ObjectOf(_enter); } }
    /// <summary>The object that took the press.</summary>
    public SceneObject pointerPress { get { return ObjectOf(_press); } }
    /// <summary>The object under the pointer at the press, whether or not it handles presses.</summary>
    public SceneObject rawPointerPress { get { return ObjectOf(_rawPress); } }
    /// <summary>The object that took the previous press.</summary>
    public SceneObject lastPress { get { return ObjectOf(_lastPress); } }
    /// <summary>The object that takes the drag events.</summary>
    public SceneObject pointerDrag { get { return ObjectOf(_drag); } }

    /// <summary>Whether the pointer moved since its previous event.</summary>
    public bool IsPointerMoving()
    {
        return delta.sqrMagnitude > 0f;
    }

    /// <summary>Whether a scroll event carries wheel steps.</summary>
    public bool IsScrolling()
    {
        return scrollDelta.sqrMagnitude > 0f;
    }
}

/// <summary>What a move event carries: the direction of the arrow key.</summary>
public class AxisEventData : BaseEventData {
    /// <summary>The direction of the move.</summary>
    public MoveDirection moveDir = MoveDirection.None;
    /// <summary>The move as a vector of the unit axes.</summary>
    public Vector2 moveVector;
}

/// <summary>A hit of the pointer on a graphic.</summary>
public struct RaycastResult {
    /// <summary>The graphic's object.</summary>
    public SceneObject gameObject;
    /// <summary>The graphic's rectangle on the screen, in pixels.</summary>
    public Rect screenRect;
}

}
