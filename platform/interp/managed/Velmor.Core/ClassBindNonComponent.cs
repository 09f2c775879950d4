using Engine;

namespace Velmor.Core.DO_NOT_USE {

// The script component that carries a bound interpreted class which is not a component.
public class ClassBindNonComponent : ScriptComponent {
}

}
