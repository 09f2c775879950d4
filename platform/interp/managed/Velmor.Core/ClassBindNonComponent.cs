using Engine;

namespace Velmor.Core.DO_NOT_USE {

/// <summary>The script component that carries a bound interpreted class which is not a component.</summary>
public class ClassBindNonComponent : ScriptComponent {
}

}
