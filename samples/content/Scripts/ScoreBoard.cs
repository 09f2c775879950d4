using Engine;

namespace HotUpdateScripts {

// The score: ten points every half second (a repeating delayed call) and ten more for each press
// of the button; the bar's width shows it.
public class ScoreBoard : ScriptComponent {
    public int score;
    public SceneObject scoreBar;
    static ScoreBoard s_instance;

    // The button's click (through its Game.UI.HotMethodCall).
    public static void OnAddScoreButton()
    {
        if (s_instance != null)
            s_instance.AddScore();
    }

    void Start()
    {
        s_instance = this;
        Debug.Log("[Game] 得分: " + score);
        InvokeRepeating("Tick", 0.5f, 0.5f);
    }

    void Tick()
    {
        Add(10);
    }

    public void AddScore()
    {
        Debug.Log("[Game] 按钮: 加分");
        Add(10);
    }

    void Add(int points)
    {
        score += points;
        Debug.Log("[Game] 得分: " + score);
        if (scoreBar != null)
            scoreBar.transform.localScale = new Vector3(System.Math.Min(1f, score / 200f), 1f, 1f);
    }
}

}
