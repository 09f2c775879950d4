using System.Collections;
using Engine;

namespace HotUpdateScripts {

// The player: steps between the table's lanes on the left and right buttons, walks with its four
// frames while it moves, catches what its trigger touches and plays that kind's sound.
public class PlayerControl : ScriptComponent {
    public static PlayerControl Instance;

    public SceneObject[] frames;
    public AudioClip coinSound, bombSound, gemSound;

    float[] _lanes = { 0 };
    float _speed = 14;
    int _lane;
    int _frame;
    bool _hidden;
    float _frameTime;
    AudioSource _audio;

    void Awake()
    {
        Instance = this;
    }

    void Start()
    {
        _audio = GetComponent<AudioSource>();
        ShowFrame(0);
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
    }

    void Update()
    {
        Vector3 position = transform.position;
        float target = _lanes[System.Math.Min(_lane, _lanes.Length - 1)];
        float step = _speed * Time.deltaTime;
        bool moving = System.Math.Abs(target - position.x) > 0.001f;
        position.x = System.Math.Abs(target - position.x) <= step ? target : position.x + System.Math.Sign(target - position.x) * step;
        transform.position = position;
        // Walks while it moves, breathes slowly while it waits.
        _frameTime += Time.deltaTime * (moving ? 1f : 0.35f);
        if (_frameTime >= 0.1f) {
            _frameTime = 0;
            ShowFrame((_frame + 1) % frames.Length);
        }
    }

    void ShowFrame(int frame)
    {
        _frame = frame;
        for (int i = 0; i < frames.Length; ++i)
            frames[i].SetActive(i == frame && !_hidden);
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        if (Round.Instance != null)
            Round.Instance.Caught(other.gameObject);
    }

    // Blinks for a moment after a hit (a routine of its own).
    public void Hurt()
    {
        StartCoroutine(Blink());
    }

    IEnumerator Blink()
    {
        for (int i = 0; i < 6; ++i) {
            _hidden = i % 2 == 0;
            ShowFrame(_frame);
            yield return new WaitForSeconds(0.08f);
        }
        _hidden = false;
        ShowFrame(_frame);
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
