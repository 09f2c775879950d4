using Engine;

namespace HotUpdateScripts {

// Bound to the "Hero" object of Scene/Game.scene by its ClassBind record, which sets `speed` and
// `greeting`. Walks the hero back and forth across the screen.
public class Hero : ScriptComponent {
    public float speed = 100f;
    public string greeting = "";
    int _direction = 1;

    void Start()
    {
        Debug.Log("[Game] " + greeting + ", walking " + Pace() + " a second");
    }

    void Update()
    {
        Vector2 position = transform.anchoredPosition;
        position.x += _direction * Pace() * Time.deltaTime;
        if (position.x > 400f || position.x < -400f) {
            position.x = System.Math.Max(-400f, System.Math.Min(400f, position.x));
            _direction = -_direction;
            Debug.Log("[Game] the hero turns, walking " + Pace() + " a second");
        }
        transform.anchoredPosition = position;
    }

    // The rule: how far the hero walks in a second.
    float Pace()
    {
        return speed;
    }
}

}
