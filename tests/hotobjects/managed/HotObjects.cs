// The hot assembly of the hot-object tests: components that write what the scheduler calls into one
// trace, one that fails, a class and its subclass, and receivers of forwarded notifications.
using System;
using System.Collections.Generic;
using Engine;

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

        public static string Assignable(SceneObject go)
        {
            object[] found = Velmor.Core.Tools.GetHotComponent(go, "HotUpdateScripts.BaseHot");
            string text = found.Length.ToString();
            foreach (object o in found)
                text += " " + Velmor.Core.Tools.CanAssignTo(o, typeof(SubHot));
            return text + " " + Velmor.Core.Tools.GetDisplaySize(1536);
        }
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
}
