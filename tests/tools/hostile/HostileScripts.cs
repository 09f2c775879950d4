// Hot scripts written to misbehave: each class is one way a studio's code can go wrong. The host
// must report the fault and keep running; every class logs "survived" from a later frame.
using System;
using System.Collections;
using System.Threading;
using Engine;
using Velmor.Core;

namespace HotUpdateScripts
{
    // Logs "survived N" once the frame count reaches `atFrame`.
    public class Survivor : ScriptComponent
    {
        public int atFrame = 8;
        bool _said;

        void Update()
        {
            if (!_said && Time.frameCount >= atFrame) {
                _said = true;
                Debug.Log("survived " + Time.frameCount);
            }
        }
    }

    // Destroys the scheduler's object while the scheduler's pass is calling it.
    public class KillsScheduler : ScriptComponent
    {
        void Update() { Engine.Object.DestroyImmediate(LifeCycleMgr.Instance.gameObject); }
    }

    // Destroys its own object at once from its own Update.
    public class DestroysItselfNow : ScriptComponent
    {
        void Update() { Engine.Object.DestroyImmediate(gameObject); }
    }

    // The common pattern: destroy the object again when it is being destroyed.
    public class DestroysOnDestroy : ScriptComponent
    {
        void Update() { Engine.Object.Destroy(gameObject); }
        void OnDestroy()
        {
            Engine.Object.Destroy(gameObject);
            Engine.Object.DestroyImmediate(gameObject);
            Engine.Object.DestroyImmediate(this);
        }
    }

    // Destroys every object there is, itself and the scheduler included.
    public class DestroysEverything : ScriptComponent
    {
        void Update()
        {
            foreach (var o in Engine.Object.FindObjectsOfType<SceneObject>())
                Engine.Object.DestroyImmediate(o);
        }
        void OnDestroy()
        {
            foreach (var o in Engine.Object.FindObjectsOfType<SceneObject>())
                Engine.Object.DestroyImmediate(o);
        }
    }

    // Engine calls from a thread of its own.
    public class CallsFromThread : ScriptComponent
    {
        void Start()
        {
            var worker = new Thread(() => {
                try {
                    new SceneObject("from a thread");
                } catch (Exception e) {
                    Loom.QueueOnMainThread(() => Debug.Log("thread refused: " + e.Message));
                }
                try {
                    Debug.Log("name from a thread " + gameObject.name);
                } catch (Exception e) {
                    Loom.QueueOnMainThread(() => Debug.Log("thread refused: " + e.Message));
                }
            });
            worker.Start();
            worker.Join();
        }
    }

    // An exception nobody catches on a thread of its own.
    public class ThrowsOnThread : ScriptComponent
    {
        void Start()
        {
            var worker = new Thread(ThreadBody);
            worker.Start();
            worker.Join();
        }
        static void ThreadBody() { ThrowDeep(); }
        static void ThrowDeep() { throw new InvalidOperationException("thread failure"); }
    }

    // A routine that starts itself again before it yields, without end.
    public class NestedRoutines : ScriptComponent
    {
        void Start() { StartCoroutine(Again()); }
        IEnumerator Again()
        {
            StartCoroutine(Again());
            yield return null;
        }
    }

    // A message to itself that sends the message again.
    public class MessagesItself : ScriptComponent
    {
        void Start() { SendMessage("Ping"); }
        void Ping() { SendMessage("Ping"); }
    }

    // OnEnable and OnDisable that toggle the object back.
    public class TogglesActive : ScriptComponent
    {
        void Start() { gameObject.SetActive(false); }
        void OnDisable() { gameObject.SetActive(true); }
        void OnEnable() { gameObject.SetActive(false); }
    }

    // An endless loop in Update from the frame `atFrame` on.
    public class LoopsForever : ScriptComponent
    {
        public int atFrame = 3;
        void Update()
        {
            if (Time.frameCount < atFrame)
                return;
            long spins = 0;
            while (true)
                spins++;
        }
    }

    // Log text with control characters and a NUL inside.
    public class LogsControlText : ScriptComponent
    {
        void Start() { Debug.Log("bell\u0007 escape\u001b[31m nul\u0000after"); }
    }
}
