using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using Engine;
using Engine.UI;
using Game.Logic;
using Game.Tool;
using Game.UI;
using Velmor.Core;

namespace HotUpdateScripts {

// One round: things fall in lanes at the table's pace, the player catches them, the rules score
// them; the round ends when its time is up or the lives are gone. The spawn order comes from the
// table's seed, so the same inputs on the same frames give the same round.
public class Round : ScriptComponent {
    public static Round Instance;

    // The rules table ("Rules": TextAsset/Rules.json of the package) ships in the content package,
    // so an update can change it without new code.
    const string RulesTableName = "Rules";
    public SceneObject[] templates;
    public SceneObject[] hearts;
    public Text score, best, clock, finalScore, finalBest;
    public SceneObject startPanel, pausePanel, settingsPanel, overPanel, noticeBar;
    public MultiBtnHelper tabs;
    public ScrollWithPage pages;
    public SceneObject[] tips;
    public SceneObject markers;
    public SceneObject languagePage, soundPage;
    // The player's trigger zone: what it touches is caught.
    public TriggerDistributor catcher;
    public global::UI.ScrollText marquee;

    public RulesTable table;
    public int points, lives, streak, bestPoints;
    // Kept on the device in a file of its own, written whole through the write queue as it rises:
    // a later start, or a later version of the rules, shows it again. Earlier versions kept it in
    // the settings under BestKey; it is read from there too, so no best is lost.
    const string BestFile = "CoinRain.best";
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
    int _bestAtStart;
    uint _random;

    void Awake()
    {
        Instance = this;
    }

    void Start()
    {
        table = RulesTable.Parse(new JsonLoadFromFile().GetJsonData(RulesTableName), Rules.Kinds);
        bestPoints = Math.Max(ReadBest(), PlayerPrefs.GetInt(BestKey, 0));
        Debug.Log("[Game] 已保存的最高分: " + bestPoints);
        Debug.Log("[Game] 规则 v" + Rules.Version + ": " + Rules.Change + "; 每局 " + table.seconds + " 秒, " + table.lives + " 条命");
        foreach (var template in templates)
            template.SetActive(false);
        // Subscribed before the settings panel first opens: its tabs select their default then.
        if (tabs != null)
            tabs.selectActionEvent += ShowTab;
        if (catcher != null)
            catcher.onTriggerEnter2DEvent += Touched;
        if (Raycast2DDistributor.Instance != null)
            Raycast2DDistributor.Instance.raycastEvent += Tapped;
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
        Relabel();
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
        _bestAtStart = bestPoints;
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
        if (catcher != null)
            catcher.onTriggerEnter2DEvent -= Touched;
        if (Raycast2DDistributor.Instance != null)
            Raycast2DDistributor.Instance.raycastEvent -= Tapped;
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

    void Touched(Collider2D other)
    {
        Caught(other.gameObject);
    }

    // A tap on a falling bomb defuses it: it goes without a hit.
    void Tapped(SceneObject obj)
    {
        if (!running || Time.timeScale == 0)
            return;
        var item = _falling.Find(f => f.obj == obj && !f.done);
        if (item == null || item.kind.damage <= 0)
            return;
        item.done = true;
        Debug.Log("[Game] 拆除 " + item.kind.name);
        Destroy(obj);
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
        if (points > bestPoints) {
            bestPoints = points;
            SaveBest();
        }
    }

    // A whole file or none: the write queue writes it through the atomic write, one write a frame.
    void SaveBest()
    {
        if (CoroutinePool.Instance != null)
            CoroutinePool.Instance.Add(BestFile, Encoding.UTF8.GetBytes(bestPoints.ToString()), CoroutinePool.AtomicWrite);
    }

    static int ReadBest()
    {
        string path = Path.Combine(Application.persistentDataPath, BestFile);
        int best;
        // A few digits; anything longer is not ours.
        if (!File.Exists(path) || new FileInfo(path).Length > 32 || !int.TryParse(File.ReadAllText(path).Trim(), out best))
            return 0;
        return best;
    }

    // Texts that are no LocalizedText follow the language too.
    public void Relabel()
    {
        if (marquee == null)
            return;
        string news = Localization.GetString("news");
        if (marquee.text == news)
            return;
        // The marquee takes its text and measures it when enabled: enable it again for the new
        // text (a hidden one takes it when it shows).
        marquee.text = news;
        if (marquee.isActiveAndEnabled) {
            marquee.enabled = false;
            marquee.enabled = true;
        }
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
        if (points > _bestAtStart) {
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
