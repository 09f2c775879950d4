using System;
using System.Collections.Generic;
using Engine;
using Engine.UI;
using Game.UI;
using Velmor.Core;

namespace HotUpdateScripts {

// One round: things fall in lanes at the table's pace, the player catches them, the rules score
// them; the round ends when its time is up or the lives are gone. The spawn order comes from the
// table's seed, so the same inputs on the same frames give the same round.
public class Round : ScriptComponent {
    public static Round Instance;

    // The rules table ships in the content package, so an update can change it without new code.
    const string RulesPath = "Assets/HotUpdateResources/TextAsset/Rules.json";
    public SceneObject[] templates;
    public SceneObject[] hearts;
    public Text score, best, clock, finalScore, finalBest;
    public SceneObject startPanel, pausePanel, settingsPanel, overPanel, noticeBar;
    public MultiBtnHelper tabs;
    public ScrollWithPage pages;
    public SceneObject[] tips;
    public SceneObject markers;
    public SceneObject languagePage, soundPage;

    public RulesTable table;
    public int points, lives, streak, bestPoints;
    // Kept on the device: a later start, or a later version of the rules, shows it again.
    const string BestKey = "CoinRain.best";
    public bool running;

    sealed class Falling {
        public SceneObject obj;
        public Rigidbody2D body;
        public Kind kind;
        public float age;
        public bool done;
    }

    readonly List<Falling> _falling = new List<Falling>();
    float _elapsed, _nextSpawn;
    uint _random;

    void Awake()
    {
        Instance = this;
    }

    void Start()
    {
        TextAsset rules = AssetMgr.Load<TextAsset>(RulesPath);
        if (rules == null)
            throw new InvalidOperationException("the rules table " + RulesPath + " is not in the content package");
        table = RulesTable.Parse(rules.text, Rules.Kinds);
        bestPoints = PlayerPrefs.GetInt(BestKey, 0);
        Debug.Log("[Game] 已保存的最高分: " + bestPoints);
        Debug.Log("[Game] 规则 v" + Rules.Version + ": " + Rules.Change + "; 每局 " + table.seconds + " 秒, " + table.lives + " 条命");
        foreach (var template in templates)
            template.SetActive(false);
        // Subscribed before the settings panel first opens: its tabs select their default then.
        if (tabs != null)
            tabs.selectActionEvent += ShowTab;
        if (pages != null && tips != null) {
            pages.PageChangeEvent += ShowTip;
            pages.SetPageCount(tips.Length);
            // The markers are made in one place: lay them out in a row.
            if (markers != null) {
                Transform row = markers.transform;
                for (int i = 0; i < row.childCount; ++i)
                    row.GetChild(i).anchoredPosition = new Vector2((i - (row.childCount - 1) / 2f) * 26f, 0);
            }
        }
        Show(startPanel);
        ShowNumbers();
    }

    void Show(SceneObject panel)
    {
        foreach (var each in new[] { startPanel, pausePanel, settingsPanel, overPanel })
            if (each != null)
                each.SetActive(each == panel);
    }

    public void Begin()
    {
        foreach (var item in _falling)
            if (item.obj != null)
                Destroy(item.obj);
        _falling.Clear();
        points = 0;
        streak = 0;
        lives = table.lives;
        _elapsed = 0;
        _nextSpawn = 0.5f;
        _random = (uint)table.seed;
        running = true;
        Time.timeScale = 1;
        // One physics step a frame at 60 frames a second: the same inputs on the same frames give
        // the same catches, whatever the frames before the round left in the step's remainder.
        Time.fixedDeltaTime = 1f / 60;
        Show(null);
        PlayerControl.Instance.Reset(table);
        Debug.Log("[Game] 开始一局");
        CancelInvoke();
        InvokeRepeating("Remaining", 10f, 10f);
        ShowNews();
        ShowNumbers();
    }

    void ShowTab(SceneObject tab)
    {
        if (languagePage != null)
            languagePage.SetActive(tab.name == "LanguageTab");
        if (soundPage != null)
            soundPage.SetActive(tab.name == "SoundTab");
    }

    // Pages count from 1.
    void ShowTip()
    {
        for (int i = 0; i < tips.Length; ++i)
            tips[i].SetActive(i == pages.currentPage - 1);
    }

    void OnDestroy()
    {
        if (tabs != null)
            tabs.selectActionEvent -= ShowTab;
        if (pages != null)
            pages.PageChangeEvent -= ShowTip;
    }

    public void Pause()
    {
        if (!running)
            return;
        Time.timeScale = 0;
        Show(pausePanel);
        Debug.Log("[Game] 暂停");
    }

    public void Resume()
    {
        Time.timeScale = 1;
        Show(running ? null : overPanel);
        Debug.Log("[Game] 继续");
    }

    public void OpenSettings()
    {
        Show(settingsPanel);
    }

    public void CloseSettings()
    {
        Show(running ? pausePanel : _elapsed > 0 ? overPanel : startPanel);
    }

    // A number from the round's own generator (xorshift), the same on every machine.
    uint Next()
    {
        _random ^= _random << 13;
        _random ^= _random >> 17;
        _random ^= _random << 5;
        return _random;
    }

    void Update()
    {
        if (!running)
            return;
        float dt = Time.deltaTime;
        _elapsed += dt;
        if (_elapsed >= _nextSpawn && _elapsed < table.seconds - 1)
            Spawn();
        for (int i = _falling.Count - 1; i >= 0; --i) {
            var item = _falling[i];
            if (item.obj == null || item.done) {
                _falling.RemoveAt(i);
                continue;
            }
            item.age += dt;
            Rules.Fall(item.kind, item.body, item.age);
            if (item.obj.transform.position.y < -5.8f) {
                Rules.Miss(item.kind, this);
                if (item.kind.points > 0)
                    Debug.Log("[Game] 漏掉 " + item.kind.name);
                Destroy(item.obj);
                _falling.RemoveAt(i);
            }
        }
        if (_elapsed >= table.seconds || lives <= 0)
            End();
        ShowNumbers();
    }

    void Spawn()
    {
        float progress = Math.Min(1f, _elapsed / table.seconds);
        _nextSpawn = _elapsed + table.spawnFirst + (table.spawnLast - table.spawnFirst) * progress;
        int total = 0;
        foreach (var kind in table.kinds)
            total += kind.weight;
        int pick = (int)(Next() % (uint)total);
        Kind chosen = table.kinds[0];
        foreach (var kind in table.kinds) {
            if (pick < kind.weight) { chosen = kind; break; }
            pick -= kind.weight;
        }
        float lane = table.lanes[Next() % (uint)table.lanes.Length];
        SceneObject template = Array.Find(templates, t => t.name == chosen.name);
        if (template == null)
            return;
        var obj = (SceneObject)Instantiate(template, new Vector3(lane, 5.8f, 0), Quaternion.identity);
        obj.SetActive(true);
        var body = obj.GetComponent<Rigidbody2D>();
        body.velocity = new Vector2(0, -chosen.speed);
        _falling.Add(new Falling { obj = obj, body = body, kind = chosen });
    }

    // The player touched `obj`.
    public void Caught(SceneObject obj)
    {
        if (!running)
            return;
        var item = _falling.Find(f => f.obj == obj && !f.done);
        if (item == null)
            return;
        item.done = true;
        int gained = Rules.Catch(item.kind, this);
        points += gained;
        if (item.kind.damage > 0) {
            lives -= item.kind.damage;
            PlayerControl.Instance.Hurt();
            Debug.Log("[Game] 碰到 " + item.kind.name + ", 剩 " + lives + " 条命");
        } else {
            Debug.Log("[Game] 接住 " + item.kind.name + " +" + gained + ", 得分 " + points);
        }
        PlayerControl.Instance.Sound(item.kind.name);
        Destroy(obj);
    }

    // The marquee under the clock tells what this version of the rules brought, until the first
    // seconds of a round have passed.
    void ShowNews()
    {
        Invoke("HideNews", 8f);
    }

    void HideNews()
    {
        if (noticeBar != null)
            noticeBar.SetActive(false);
    }

    void Remaining()
    {
        Debug.Log("[Game] 剩余 " + Math.Round(table.seconds - _elapsed) + " 秒, 得分 " + points);
    }

    void End()
    {
        running = false;
        CancelInvoke();
        foreach (var item in _falling)
            if (item.obj != null)
                Destroy(item.obj);
        _falling.Clear();
        if (points > bestPoints) {
            bestPoints = points;
            PlayerPrefs.SetInt(BestKey, bestPoints);
            PlayerPrefs.Save();
            if (NoticePanel.Instance != null)
                NoticePanel.Instance.Display(Localization.GetString("record") + " " + Points(points));
        }
        HideNews();
        Debug.Log("[Game] 游戏结束: 得分 " + points + ", 最高 " + bestPoints + " (规则 v" + Rules.Version + ")");
        Show(overPanel);
    }

    // Large scores read better with their magnitude ("1.25万").
    static string Points(int value)
    {
        return value >= 10000 ? NumToChar.Instance.ToChar(value) : value.ToString();
    }

    static void Write(Text text, string value)
    {
        if (text != null && text.text != value)
            text.text = value;
    }

    void ShowNumbers()
    {
        Write(score, Points(points));
        Write(best, Points(bestPoints));
        Write(finalScore, Points(points));
        Write(finalBest, Points(bestPoints));
        int left = table == null ? 0 : (int)Math.Ceiling(Math.Max(0, running || _elapsed > 0 ? table.seconds - _elapsed : table.seconds));
        Write(clock, left.ToString());
        if (hearts != null)
            for (int i = 0; i < hearts.Length; ++i)
                hearts[i].SetActive(i < (running || _elapsed > 0 ? lives : table != null ? table.lives : 0));
    }
}

}
