using Engine;

namespace Game.Helper {

/// <summary>Marks an object's centre in an editor's scene view; it draws nothing in a game.</summary>
public sealed class CenterGizmoHelper : ScriptComponent {
    CenterGizmoHelper()
    {
    }
}

}
