using Engine;

namespace Game {

/// <summary>Tints its sprite renderer with a random opaque colour when created.</summary>
public sealed class RandomColor : ScriptComponent {
    RandomColor()
    {
    }
}

}
