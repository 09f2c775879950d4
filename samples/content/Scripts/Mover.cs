using Engine;

namespace HotUpdateScripts {

// Walks its object back and forth along x between -limit and +limit at `speed` units a second.
public class Mover : ScriptComponent {
    public float speed = 240f;
    public float limit = 420f;
    int _direction = 1;

    void Start()
    {
        Debug.Log("[Game] Mover: 开始移动, 速度 " + speed);
    }

    void Update()
    {
        Vector2 position = transform.anchoredPosition;
        position.x += _direction * speed * Time.deltaTime;
        if (position.x > limit) { position.x = limit; _direction = -1; }
        if (position.x < -limit) { position.x = -limit; _direction = 1; }
        transform.anchoredPosition = position;
    }
}

}
