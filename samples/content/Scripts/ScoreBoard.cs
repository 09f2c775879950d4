using Engine;

namespace HotUpdateScripts {

// Counts coins picked up; a pick-up arrives as the message "AddScore".
public class ScoreBoard : ScriptComponent {
    public int score;

    void Start()
    {
        Debug.Log("[Game] 得分: " + score);
        InvokeRepeating("Tick", 0.5f, 0.5f);
    }

    void Tick()
    {
        AddScore(10);
    }

    public void AddScore(int points)
    {
        score += points;
        Debug.Log("[Game] 得分: " + score);
    }
}

}
