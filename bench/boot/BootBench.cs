// The hot assembly of the boot benchmarks: entries, a bound class for the scene's bindings, ten
// interpreted components to clone, and a per-frame loop whose small calls the JIT may inline. The
// generated filler classes bring the image to about 1 MiB.
using Engine;

namespace HotUpdateScripts
{
    public static class Program
    {
        public static int Started;
        public static void SetupGame() { Started++; }
        public static void RunGame() { Started++; }
    }

    public class Bound : ScriptComponent
    {
        public int a;
        public string b;
        public float c;
        public bool d;
    }

    public class Part0 : ScriptComponent { public int v = 0; void Awake() { v++; } }
    public class Part1 : ScriptComponent { public int v = 1; void Awake() { v++; } }
    public class Part2 : ScriptComponent { public int v = 2; void Awake() { v++; } }
    public class Part3 : ScriptComponent { public int v = 3; void Awake() { v++; } }
    public class Part4 : ScriptComponent { public int v = 4; void Awake() { v++; } }
    public class Part5 : ScriptComponent { public int v = 5; void Awake() { v++; } }
    public class Part6 : ScriptComponent { public int v = 6; void Awake() { v++; } }
    public class Part7 : ScriptComponent { public int v = 7; void Awake() { v++; } }
    public class Part8 : ScriptComponent { public int v = 8; void Awake() { v++; } }
    public class Part9 : ScriptComponent { public int v = 9; void Awake() { v++; } }

    public static class Spawner
    {
        public static void AddParts(SceneObject o)
        {
            o.AddComponent<Part0>(); o.AddComponent<Part1>(); o.AddComponent<Part2>(); o.AddComponent<Part3>();
            o.AddComponent<Part4>(); o.AddComponent<Part5>(); o.AddComponent<Part6>(); o.AddComponent<Part7>();
            o.AddComponent<Part8>(); o.AddComponent<Part9>();
        }
        public static SceneObject Clone(SceneObject o) { return Object.Instantiate(o); }
    }

    public class Ticker
    {
        int n;
        public void Update() { n = Step(n); }
        static int Step(int x) { return Wrap(x + 1); }
        static int Wrap(int x) { return x > 1000000 ? 0 : x; }
    }

    public static class Loop
    {
        static Ticker[] items;
        public static void Make(int count) { items = new Ticker[count]; for (int i = 0; i < count; i++) items[i] = new Ticker(); }
        public static void Run() { Ticker[] all = items; for (int i = 0; i < all.Length; i++) all[i].Update(); }
    }
}
