using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>Turns the frame's input into UI events: pointer events go to the topmost graphic's handlers, keys to the selected object.</summary>
/// <remarks>One event system is current: the last one enabled.</remarks>
public sealed class EventSystem : UIBehaviour {
    const int DragThreshold = 0, Navigation = 1;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern EventSystem GetCurrent();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern SceneObject GetSelected(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSelected(long id, long selected);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool IsPointerOver(long id, int pointerId);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInt(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetInt(long id, int which, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int RaycastNative(long id, ref Vector2 position, SceneObject[] objects, Rect[] rects);

    /// <summary>The current event system, or null.</summary>
    public static EventSystem current {
        get { return GetCurrent(); }
    }

    /// <summary>The selected object (the one keys go to), or null.</summary>
    public SceneObject currentSelectedGameObject {
        get { return GetSelected(CheckedId()); }
    }

    /// <summary>Deselects the old object and selects <paramref name="selected"/> (null selects nothing).</summary>
    public void SetSelectedGameObject(SceneObject selected)
    {
        SetSelected(CheckedId(), (object)selected == null ? 0 : IdOf(selected));
    }

    /// <summary>Whether the mouse is over a UI object.</summary>
    public bool IsPointerOverGameObject()
    {
        return IsPointerOver(CheckedId(), -1);
    }

    /// <summary>Whether the pointer (-1 the mouse, 0 and up a touch) is over a UI object.</summary>
    public bool IsPointerOverGameObject(int pointerId)
    {
        return IsPointerOver(CheckedId(), pointerId);
    }

    /// <summary>Pixels a press must move before it becomes a drag.</summary>
    public int pixelDragThreshold {
        get { return GetInt(CheckedId(), DragThreshold); }
        set { SetInt(CheckedId(), DragThreshold, value); }
    }

    /// <summary>Whether Return, Escape, the arrows and Tab become submit, cancel and move events.</summary>
    public bool sendNavigationEvents {
        get { return GetInt(CheckedId(), Navigation) != 0; }
        set { SetInt(CheckedId(), Navigation, value ? 1 : 0); }
    }

    /// <summary>Fills <paramref name="raycastResults"/> with the graphics under the pointer's position, topmost first.</summary>
    public void RaycastAll(PointerEventData eventData, List<RaycastResult> raycastResults)
    {
        long id = CheckedId();
        raycastResults.Clear();
        Vector2 position = eventData.position;
        int count = RaycastNative(id, ref position, null, null);
        if (count == 0)
            return;
        SceneObject[] objects = new SceneObject[count];
        Rect[] rects = new Rect[count];
        count = System.Math.Min(count, RaycastNative(id, ref position, objects, rects));
        for (int i = 0; i < count; i++)
            raycastResults.Add(new RaycastResult { gameObject = objects[i], screenRect = rects[i] });
    }
}

}
