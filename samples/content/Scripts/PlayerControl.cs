using System.Collections;
using Engine;

namespace HotUpdateScripts {

// The player: steps between the table's lanes on the left and right buttons, the arrow keys or A
// and D; plays the sound of what it catches (the round scores what its trigger zone relays). Its body walks by the scene's sprite animator,
// whose event steps on `feet`.
public class PlayerControl : ScriptComponent {
    public static PlayerControl Instance;

    public SceneObject body;
    public AudioSource feet;
    public AudioClip coinSound, bombSound, gemSound, stepSound;

    float[] _lanes = { 0 };
    float _speed = 14;
    int _lane;
    AudioSource _audio;

    void Awake()
    {
        Instance = this;
    }

    void Start()
    {
        _audio = GetComponent<AudioSource>();
        if (feet != null && stepSound != null)
            feet.clip = stepSound;
    }

    public void Reset(RulesTable table)
    {
        _lanes = table.lanes;
        _speed = table.playerSpeed;
        _lane = _lanes.Length / 2;
        transform.position = new Vector3(_lanes[_lane], transform.position.y, 0);
    }

    public void Step(int direction)
    {
        if (Round.Instance == null || !Round.Instance.running || Time.timeScale == 0)
            return;
        _lane = System.Math.Max(0, System.Math.Min(_lanes.Length - 1, _lane + direction));
        Debug.Log("[Game] 第 " + (_lane + 1) + " 道");
    }

    void Update()
    {
        if (Input.GetKeyDown(KeyCode.LeftArrow) || Input.GetKeyDown(KeyCode.A))
            Step(-1);
        if (Input.GetKeyDown(KeyCode.RightArrow) || Input.GetKeyDown(KeyCode.D))
            Step(1);
        Vector3 position = transform.position;
        float target = _lanes[System.Math.Min(_lane, _lanes.Length - 1)];
        float step = _speed * Time.deltaTime;
        position.x = System.Math.Abs(target - position.x) <= step ? target : position.x + System.Math.Sign(target - position.x) * step;
        transform.position = position;
        if (feet != null)
            feet.volume = 0.35f * SettingsPanel.Level;
    }

    // Blinks for a moment after a hit (a routine of its own).
    public void Hurt()
    {
        StartCoroutine(Blink());
    }

    IEnumerator Blink()
    {
        for (int i = 0; i < 6; ++i) {
            body.SetActive(i % 2 == 1);
            yield return new WaitForSeconds(0.08f);
        }
        body.SetActive(true);
    }

    public void Sound(string kind)
    {
        AudioClip clip = kind == "bomb" ? bombSound : kind == "gem" ? gemSound : coinSound;
        if (_audio == null || clip == null || SettingsPanel.Level <= 0)
            return;
        _audio.volume = SettingsPanel.Level;
        _audio.clip = clip;
        _audio.Play();
    }
}

}
