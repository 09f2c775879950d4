using Engine;

namespace HotUpdateScripts {

// Drifts its object along x at `speed` units a second, coming back in on the other side.
public class Drifter : ScriptComponent {
    public float speed = 0.4f;
    public float edge = 10f;

    void Update()
    {
        Vector3 position = transform.position;
        position.x += speed * Time.deltaTime;
        if (position.x > edge)
            position.x = -edge;
        transform.position = position;
    }
}

}
