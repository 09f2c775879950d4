using System.Collections;
using Engine;
using Velmor.Core;

namespace HotUpdateScripts {

// Bobs the coin up and down from a per-frame task of the lifecycle scheduler, and blinks it from a
// routine.
public class CoinSpinner : ScriptComponent {
    public float height = 30f;
    float _time;
    Vector2 _origin;

    void Start()
    {
        _origin = transform.anchoredPosition;
        LifeCycleMgr.Instance.AddUpdateTask(Bob, () => this != null && isActiveAndEnabled);
        StartCoroutine(Blink());
    }

    void Bob()
    {
        _time += Time.deltaTime;
        transform.anchoredPosition = new Vector2(_origin.x, _origin.y + height * (float)System.Math.Sin(_time * 4f));
    }

    IEnumerator Blink()
    {
        for (int i = 1; i <= 3; ++i) {
            yield return new WaitForSeconds(0.4f);
            Debug.Log("[Game] 金币闪烁 " + i);
        }
    }
}

}
