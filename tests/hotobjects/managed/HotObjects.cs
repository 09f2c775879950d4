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
