// The interpreted components of the hot-object benchmarks, and the managed peer loop.
using System;
using System.Reflection;
using Engine;
using Velmor.Core;

namespace HotUpdateScripts
{
    // Counts the trigger notifications of its body (physics-500).
    public class TriggerCounter : ScriptComponent
    {
        public int seen;
        void OnTriggerEnter2D(Collider2D other) { seen++; }
        void OnTriggerStay2D(Collider2D other) { seen++; }
        void OnTriggerExit2D(Collider2D other) { seen++; }
    }

    public class Mover : ScriptComponent
    {
        public int ticks;
        void Update() { ticks++; }
    }

    // Adds a task in one pass and removes it in the next.
    public class Churner : ScriptComponent
    {
        public int ticks;
        Guid _task;
        static readonly Action s_noop = () => { };
        void Update()
        {
            ticks++;
            if (_task == Guid.Empty) {
                _task = LifeCycleMgr.Instance.AddUpdateTask(s_noop);
            } else {
                LifeCycleMgr.Instance.RemoveUpdateItem(_task);
                _task = Guid.Empty;
            }
        }
    }

    public class Holder : ScriptComponent
    {
        public int count;
        public string label;
        public SceneObject go;
        public Transform tr;
        public Holder next;
    }

    // What a button's descriptor calls at each click.
    public class Clicker : ScriptComponent
    {
        public int clicks;
        public void Clicked() { clicks++; }
    }

    // The same Update methods called from one managed loop over bound delegates.
    public static class Peer
    {
        static Action[] s_actions = new Action[0];

        public static void Prepare(object[] components)
        {
            s_actions = new Action[components.Length];
            for (int i = 0; i < components.Length; i++) {
                MethodInfo update = components[i].GetType().GetMethod("Update", BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
                s_actions[i] = (Action)Delegate.CreateDelegate(typeof(Action), components[i], update);
            }
        }

        public static void RunAll()
        {
            Action[] actions = s_actions;
            for (int i = 0; i < actions.Length; i++)
                actions[i]();
        }
    }
}
