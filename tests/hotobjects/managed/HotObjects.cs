// The hot assembly of the hot-object tests: components that write what the scheduler calls into one
// trace, one that fails, a class and its subclass, and receivers of forwarded notifications.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using Engine;

namespace Velmor.Core
{
    // The game's base of bound classes that behave like components without being one.
    public class VBehaviour
    {
        public SceneObject _gameObject;
        public void Check() { HotUpdateScripts.Trace.Add("Check " + (_gameObject != null ? _gameObject.name : "none")); }
    }
}

namespace HotUpdateScripts
{
    public static class Trace
    {
        static List<string> _events = new List<string>();

        public static void Add(string e) { _events.Add(e); }
        public static string Take()
        {
            string text = string.Join(";", _events.ToArray());
            _events.Clear();
            return text;
        }
    }

    public class Probe : ScriptComponent
    {
        public string tag = "p";

        void Awake() { Trace.Add(tag + ".Awake"); }
        void OnEnable() { Trace.Add(tag + ".OnEnable"); }
        void Start() { Trace.Add(tag + ".Start"); }
        void FixedUpdate() { Trace.Add(tag + ".FixedUpdate"); }
        void Update() { Trace.Add(tag + ".Update"); }
        void LateUpdate() { Trace.Add(tag + ".LateUpdate"); }
        void OnDisable() { Trace.Add(tag + ".OnDisable"); }
        void OnDestroy() { Trace.Add(tag + ".OnDestroy"); }
    }

    public class Thrower : ScriptComponent
    {
        void Update() { Fail(); }
        void Fail() { throw new InvalidOperationException("update failed"); }
    }

    // Destroys the carriers named in `victims` from its first Update.
    public class Remover : ScriptComponent
    {
        public ScriptComponent[] victims;
        void Update()
        {
            Trace.Add("r.Update");
            if (victims == null)
                return;
            foreach (var v in victims)
                Engine.Object.DestroyImmediate(v);
            victims = null;
        }
    }

    // Turns `target` off in one Update and on in the next.
    public class Switch : ScriptComponent
    {
        public SceneObject target;
        void Update()
        {
            Trace.Add("s.Update");
            target.SetActive(!target.activeSelf);
        }
    }

    // What interpreted code calls on the host directly.
    public static class HostCalls
    {
        public static string QueueWork()
        {
            Velmor.Core.Loom.QueueOnMainThread(() => Trace.Add("now"));
            Velmor.Core.Loom.QueueOnMainThread(p => Trace.Add("with " + p), 7);
            var worker = new System.Threading.Thread(() => Velmor.Core.Loom.QueueOnMainThread(() => Trace.Add("from worker"), 0f));
            worker.Start();
            worker.Join();
            var id = Velmor.Core.LifeCycleMgr.Instance.AddUpdateTask(() => Trace.Add("task"), () => true);
            return id.ToString();
        }

        // Renames the first record's class, then adds and activates it itself.
        public static string Rebind(Velmor.Core.ClassBind bind)
        {
            Velmor.Core.ClassData[] records = bind.scriptsToBind;
            string before = records.Length + " " + records[0].GetClassTypeName + " " + (records[1] == null);
            records[0].className = "Target";
            records[0].activeAfter = true;
            object made = bind.AddClass(records[0]);
            bind.Active(records[0]);
            return before + " " + made.GetType().Name;
        }

        public static void RemoveTask(string id)
        {
            Velmor.Core.LifeCycleMgr.Instance.RemoveUpdateItem(new Guid(id));
        }

        public static async void AwaitDelay()
        {
            Trace.Add("before");
            await Velmor.Core.TimeMgr.Delay(1);
            Trace.Add("after");
        }

        public static async void AwaitFrameTime(float time)
        {
            await Tolva.TimeAwaitHelper.AwaitTime(time);
            Trace.Add("waited " + time);
        }

        public static float Min(float a, float b) { return Tolva.ValueHelper.GetMinValue(a, b); }

        public static string Assignable(SceneObject go)
        {
            object[] found = Velmor.Core.Tools.GetHotComponent(go, "HotUpdateScripts.BaseHot");
            string text = found.Length.ToString();
            foreach (object o in found)
                text += " " + Velmor.Core.Tools.CanAssignTo(o, typeof(SubHot));
            return text + " " + Velmor.Core.Tools.GetDisplaySize(1536);
        }
    }

    // Says what the scheduler calls in the engine's log, for checks from the command line.
    public class Speaker : ScriptComponent
    {
        public string words = "";
        void Awake() { Debug.Log(words + " Awake"); }
        void Start() { Debug.Log(words + " Start"); }
        void Update() { Debug.Log(words + " Update"); }
    }

    public class BaseHot : ScriptComponent { }
    public class SubHot : BaseHot { }

    public class Receiver : ScriptComponent
    {
        void OnApplicationPause(bool paused) { Trace.Add("pause " + paused); }
        void OnTriggerEnter2D(Component other) { Trace.Add("trigger " + other.gameObject.name); }
        void OnMouseDown() { Trace.Add("mouse down"); }
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; i++)
                data[i] *= 2;
            Trace.Add("audio " + channels);
        }
    }

    // Throws for an object named "bad", and takes only a box as the other collider of a stay.
    public class Picky : ScriptComponent
    {
        void OnTriggerEnter2D(Collider2D other)
        {
            Trace.Add("enter " + (other == null ? "null" : other.gameObject.name));
            if (other != null && other.gameObject.name == "bad")
                throw new System.InvalidOperationException("refused " + other.gameObject.name);
        }
        void OnTriggerStay2D(BoxCollider2D other) { Trace.Add("stay box " + other.gameObject.name); }
    }

    // Takes the animator's root motion on itself.
    public class RootMover : ScriptComponent
    {
        void OnAnimatorMove() { Trace.Add("animator move"); }
    }

    public class Broken : ScriptComponent
    {
        static object Nothing() { return null; }
        void Awake() { Trace.Add("b.Awake"); Trace.Add(Nothing().ToString()); }
        void Start() { Trace.Add("b.Start"); }
    }

    // Derives from a host class that has a carrier class of its own.
    public class Special : Velmor.Core.DO_NOT_USE.ClassBindNonComponent
    {
        public int level;
        void Awake() { Trace.Add("special.Awake " + level); }
    }

    public class Plain
    {
        void Awake() { Trace.Add("plain.Awake"); }
        void Update() { Trace.Add("plain.Update"); }
    }

    public class Behave : Velmor.Core.VBehaviour
    {
        void Awake() { Trace.Add("v.Awake"); }
        void OnEnable() { Trace.Add("v.OnEnable"); }
        void Start() { Trace.Add("v.Start"); }
        void Update() { Trace.Add("v.Update"); }
    }

    public class Unchecked : Velmor.Core.VBehaviour
    {
        void Awake() { Trace.Add("u.Awake"); throw new NullReferenceException(); }
        void Start() { Trace.Add("u.Start"); }
    }

    public enum Mood { Calm = 1, Angry = 5 }
    public enum Big : long { Small = 1, Huge = 1099511627776 }

    public class Target : ScriptComponent
    {
        public string tag = "t";
        void Awake() { Trace.Add(tag + ".Awake"); }
        void OnEnable() { Trace.Add(tag + ".OnEnable"); }
        void Start() { Trace.Add(tag + ".Start"); }
    }

    public class HolderBase : ScriptComponent
    {
        public int baseField;
        public string BaseProp { get; set; }
    }

    public class Holder : HolderBase
    {
        public int count;
        public float speed;
        public long big;
        public string label;
        public bool flag;
        public SceneObject go;
        public Target target;
        public Transform tr;
        public ScriptComponent anyComponent;
        public int[] numbers;
        public List<string> words;
        public Target[] targets;
        public Color color;
        public Vector2 v2;
        public Vector3 v3;
        public Vector4 v4;
        public Quaternion q;
        public Matrix4x4 m4;
        public Rect r;
        public LayerMask lm;
        public Mood mood;
        public Big size;
        public int Prop { get; set; }
        public Engine.Object resource;
        public Sprite icon;
        public decimal price;

        void Awake() { Trace.Add("h.Awake " + (target != null ? target.tag : "none")); }

        // The member's value as text: numbers in the invariant culture, structs as their fields,
        // arrays and lists as their elements.
        public string Show(string member)
        {
            FieldInfo field = GetType().GetField(member, BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance);
            object value = field != null ? field.GetValue(this) : GetType().GetProperty(member).GetValue(this, null);
            return Format(value);
        }

        static string Format(object value)
        {
            if (value == null)
                return "null";
            if (value is string)
                return "'" + value + "'";
            if (value is Target)
                return "Target " + ((Target)value).tag;
            if (value is decimal)
                return ((decimal)value).ToString(CultureInfo.InvariantCulture);
            if (value is Sprite && (Sprite)value)
                return "sprite " + ((Sprite)value).name + " " + Format(((Sprite)value).rect) + " " + Format(((Sprite)value).pivot);
            if (value is Engine.Object)
                return ((Engine.Object)value) ? ((Engine.Object)value).name : "missing";
            if (value is IFormattable && (value.GetType().IsPrimitive || value.GetType().IsEnum))
                return ((IFormattable)value).ToString(null, CultureInfo.InvariantCulture);
            if (value is IEnumerable) {
                var parts = new List<string>();
                foreach (object e in (IEnumerable)value)
                    parts.Add(Format(e));
                return "[" + string.Join(",", parts.ToArray()) + "]";
            }
            if (value.GetType().IsValueType && !value.GetType().IsPrimitive) {
                var parts = new List<string>();
                foreach (FieldInfo f in value.GetType().GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance))
                    parts.Add(Format(f.GetValue(value)));
                return "(" + string.Join(",", parts.ToArray()) + ")";
            }
            if (value is Target)
                return "Target " + ((Target)value).tag;
            return value.ToString();
        }
    }
}

// A class of the root namespace, bound by its bare name.
public class RootHolder : Engine.ScriptComponent
{
    public int count;
    void Awake() { HotUpdateScripts.Trace.Add("root.Awake " + count); }
}
