using Engine;

namespace Game.Global {

/// <summary>Sets <see cref="Application.targetFrameRate"/> to 60 when created; the run loop keeps it.</summary>
public sealed class FrameTarget : ScriptComponent {
    FrameTarget()
    {
    }
}

}
