using Engine;

namespace HotUpdateScripts {

// Moves its object back and forth along x between -limit and +limit at `speed` units a second.
public class Mover : ScriptComponent {
    public float speed = 3f;
    public float limit = 4f;
    int _direction = 1;

    void Update()
    {
        Vector3 position = transform.localPosition;
        position.x += _direction * speed * Time.deltaTime;
        if (position.x > limit) { position.x = limit; _direction = -1; }
        if (position.x < -limit) { position.x = -limit; _direction = 1; }
        transform.localPosition = position;
    }
}

}
