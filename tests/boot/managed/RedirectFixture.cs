// Interpreted code for the registrations, redirections and routines: components carried by a test
// carrier, a trace each test reads back. Small methods without attributes, so that stack traces show
// what the JIT did with them.
using System.Collections;
using Engine;
using Velmor.Core;

namespace HotUpdateScripts
{
    public static class Trace
    {
        public static string Text = "";
        public static void Add(string item) { Text += item + ";"; }
        public static string Take() { string t = Text; Text = ""; return t; }
    }

    public static class Program
    {
        public static void SetupGame() { Trace.Add("SetupGame"); }
        public static void RunGame() { Trace.Add("RunGame"); }
        public static void Boom() { Inner(); }
        static void Inner() { throw new System.InvalidOperationException("deep"); }
        public static void LogSomething() { Debug.Log("logged " + 7); }
        public static void PrintSomething() { Log.PrintWarning(12); }
        public static void LogValues()
        {
            Debug.Log('中');
            Debug.Log(double.NaN);
            Debug.Log(double.PositiveInfinity);
            Debug.LogWarning(float.NegativeInfinity);
            Debug.LogError(1e20);
            Log.Print(0.1f);
            Log.Print(1.50m);
            Log.Print(ulong.MaxValue);
            Log.Print(true);
            Log.Print(null);
        }
        public static System.Action Clicker() { return () => Trace.Add("clicked"); }
    }

    public class Walker : ScriptComponent
    {
        public int Hits;

        public void Ping() { Trace.Add(gameObject.name + ".Ping"); }
        public void Ping(object value) { Trace.Add(gameObject.name + ".Ping(" + value + ")"); }
        public void Tick() { Hits++; Trace.Add(gameObject.name + ".Tick" + Hits); }

        public void SendTo(SceneObject target, string how)
        {
            if (how == "self") target.SendMessage("Ping", 5);
            else if (how == "up") target.SendMessageUpwards("Ping");
            else target.BroadcastMessage("Ping");
        }

        public void SendWith(SceneObject target, string how, bool required)
        {
            var option = required ? SendMessageOptions.RequireReceiver : SendMessageOptions.DontRequireReceiver;
            if (how == "self") target.SendMessage("Ping", option);
            else if (how == "up") target.SendMessageUpwards("Ping", 1, option);
            else target.BroadcastMessage("Ping", option);
        }

        public void Later(float delay) { Invoke("Tick", delay); }
        public void Repeat(float delay, float interval) { InvokeRepeating("Tick", delay, interval); }
        public void Cancel() { CancelInvoke("Tick"); }
        public void CancelAll() { CancelInvoke(); }
        public bool Pending() { return IsInvoking("Tick"); }
        public bool AnyPending() { return IsInvoking(); }

        public Coroutine Run() { return StartCoroutine(Steps()); }
        public void Stop(Coroutine c) { StopCoroutine(c); }
        public void StopEverything() { StopAllCoroutines(); }

        IEnumerator Steps()
        {
            Trace.Add("start");
            yield return null;
            Trace.Add("frame");
            yield return new WaitForSeconds(1f);
            Trace.Add("waited");
            yield return Nested();
            Trace.Add("after nested");
            yield return new WaitForEndOfFrame();
            Trace.Add("end of frame");
        }

        IEnumerator Nested()
        {
            Trace.Add("nested");
            yield return null;
            Trace.Add("nested done");
        }
    }

    // Interpreted classes deriving from a host class whose carrier is a class of its own.
    public class Glow : Behaviour
    {
        public int Level = 1;
        void Awake() { Trace.Add("glow awake " + Level); }
    }

    // Types AddComponent(Type) meets that are no plain interpreted component.
    public class Outer
    {
        public class Nested : ScriptComponent
        {
            void Awake() { Trace.Add("nested awake"); }
        }
    }
    public class Box<T> : ScriptComponent
    {
        void Awake() { Trace.Add("box awake " + typeof(T).Name); }
    }
    public interface IShape { }
    public abstract class Shape : ScriptComponent, IShape { }
    public class Plain { }

    // The child of the prefab's body: bound to its own copy's body and to a sprite of a texture.
    public class Eye : ScriptComponent
    {
        public Counter body;
        public Sprite look;
        void Awake() { Trace.Add("eye awake " + (body != null ? body.Label : "none") + " " + (look != null ? look.rect.width + "x" + look.rect.height : "blind")); }
    }

    // Code that outlives nothing: a component, a button listener and a routine on a native host, each
    // logging the boot's generation, so a reload shows whether the previous domain's code still runs.
    public static class Survivors
    {
        public static int Generation;
        public static void Begin(int generation) { Generation = generation; }
        public static Ticker AddTicker(SceneObject o) { return o.AddComponent<Ticker>(); }
        public static void Listen(Engine.UI.Button button) { button.onClick.AddListener(() => Debug.Log("click " + Generation)); }
        public static void Loop(ScriptComponent host) { host.StartCoroutine(Forever()); }
        static IEnumerator Forever()
        {
            while (true) {
                Debug.Log("tick " + Generation);
                yield return null;
            }
        }
    }

    public class Ticker : ScriptComponent
    {
        void Update() { Debug.Log("update " + Survivors.Generation); }
    }

    public class Counter : ScriptComponent
    {
        public int Count;
        public string Label = "none";
        void Awake() { Trace.Add("awake " + Label + " " + Count); }
        public void Set(int count, string label) { Count = count; Label = label; }
    }

    public static class Spawner
    {
        public static Counter Add(SceneObject o) { return o.AddComponent<Counter>(); }
        public static Component AddByType(SceneObject o) { return o.AddComponent(typeof(Counter)); }
        public static Glow AddGlow(SceneObject o) { return o.AddComponent<Glow>(); }
        public static Counter Get(SceneObject o) { return o.GetComponent<Counter>(); }
        public static Counter GetFrom(Component c) { return c.GetComponent<Counter>(); }
        public static int Count(SceneObject o) { return o.GetComponents<Counter>().Length; }
        public static Component ByName(SceneObject o) { return o.GetComponent("Counter"); }
        public static Transform NativeByType(SceneObject o) { return o.GetComponent<Transform>(); }
        public static SceneObject Clone(SceneObject o) { return Object.Instantiate(o); }
        public static Counter CloneCounter(Counter c) { return Object.Instantiate(c); }
        public static int Found() { return Object.FindObjectsOfType<Counter>().Length; }
        public static Counter FoundOne() { return Object.FindObjectOfType<Counter>(); }
        public static void Reload() { InitVelmor.HotReload(); }
        public static Component AddNullType(SceneObject o) { return o.AddComponent((System.Type)null); }
        // A prefab loaded by path, instantiated twice: once as it is stored, once at a place.
        public static string SpawnTwice(string path)
        {
            TemplateObject prefab = AssetMgr.Load<TemplateObject>(path);
            if (prefab == null)
                return "no prefab";
            SceneObject first = Object.Instantiate(prefab);
            SceneObject second = Object.Instantiate(prefab, new Vector3(5, 0, 0), Quaternion.identity);
            return Describe(first) + "; " + Describe(second);
        }
        public static TemplateObject SpawnTyped(string path)
        {
            return Object.Instantiate<TemplateObject>(AssetMgr.Load<TemplateObject>(path));
        }
        static string Describe(SceneObject o)
        {
            if (o == null)
                return "null";
            Counter body = o.GetComponent<Counter>();
            Eye eye = o.transform.GetChild(0).GetComponent<Eye>();
            return o.name + " at " + o.transform.position.x + "," + o.transform.position.y + " " + (body != null ? body.Label + " " + body.Count : "no body")
                + ", eye sees " + (eye != null && eye.body == body ? "its body" : "another") ;
        }
        public static string AddOfType(SceneObject o, string which)
        {
            object added = o.AddComponent(TypeNamed(which));
            return added == null ? "null" : added.GetType().FullName;
        }
        static System.Type TypeNamed(string which)
        {
            switch (which) {
            case "nested": return typeof(Outer.Nested);
            case "array": return typeof(Counter[]);
            case "generic": return typeof(Box<int>);
            case "open generic": return typeof(Box<>);
            case "abstract": return typeof(Shape);
            case "interface": return typeof(IShape);
            case "plain": return typeof(Plain);
            case "string": return typeof(string);
            case "transform": return typeof(Transform);
            case "host component": return typeof(Engine.UI.Text);
            default: return null;
            }
        }
        public static Counter GetOnNone(SceneObject ignored) { SceneObject o = null; return o.GetComponent<Counter>(); }
        public static Component ByUnknownName(SceneObject o) { return o.GetComponent("NoSuchComponent"); }
        public static Quiet AddQuiet(SceneObject o) { return o.AddComponent<Quiet>(); }
        public static Walker AddWalker(SceneObject o) { return o.AddComponent<Walker>(); }
        public static Failing AddFailing(SceneObject o) { return o.AddComponent<Failing>(); }
        public static void Up(SceneObject o) { o.SendMessageUpwards("Ping"); }
        public static void Broadcast(SceneObject o) { o.BroadcastMessage("Ping"); }
        public static void Self(SceneObject o) { o.SendMessage("Ping"); }
    }

    // A class of a host base with its own carrier class, without an Awake.
    public class Quiet : Behaviour
    {
        public int Level = 2;
    }

    public class Failing : ScriptComponent
    {
        public void Ping() { throw new System.InvalidOperationException("ping failed"); }
    }

    public static class Bindables
    {
        public static string Scenario()
        {
            string seen = "";
            var number = new BindableProperty<int>(3);
            number.OnChange += v => seen += "change " + v + ";";
            number.OnChangeWithOldVal += (o, n) => seen += "old " + o + " new " + n + ";";
            number.Value = 5;
            number.Value = 5;
            number.Clear();
            number.Value = 0;
            var amount = new BindableProperty<decimal>(1.0m);
            amount.OnChange += v => seen += "decimal;";
            amount.Value = 1.00m;
            var ratio = new BindableProperty<float>(float.NaN);
            ratio.OnChange += v => seen += "nan;";
            ratio.Value = float.NaN;
            var nested = new BindableProperty<int>(1);
            nested.OnChange += v => { seen += "n" + v + ";"; if (v == 2) nested.Value = 3; };
            nested.OnChangeWithOldVal += (o, n) => seen += "o" + o + "n" + n + ";";
            nested.Value = 2;
            seen += new BindableProperty<object>().ToString() + ";";
            seen += new BindableProperty<bool>(true).ToString() + ";";
            int held = nested;
            seen += held;
            return seen;
        }

        public static BindableProperty<int> FortyTwo() { return new BindableProperty<int>(42); }
        public static int ValueOf(BindableProperty<int> p) { return p.Value; }
    }
}
