// Entries that add and clone interpreted components, logging every step: `velmor exec` and the game's
// boot must log the same for them.
using Engine;
using Velmor.Core;

namespace HotUpdateScripts
{
    public class Part : ScriptComponent
    {
        public string Label = "original";
        int _frames;
        void Awake() { Debug.Log("parity: awake " + Label); }
        void Start() { Debug.Log("parity: start " + Label); }
        void Update()
        {
            if (_frames++ == 0)
                Debug.Log("parity: first update " + Label);
        }
    }

    public static class Program
    {
        public static void SetupGame()
        {
            SceneObject holder = new SceneObject("Holder");
            Part part = holder.AddComponent<Part>();
            Debug.Log("parity: added " + (part != null));
            SceneObject copy = Object.Instantiate(holder);
            Debug.Log("parity: cloned " + copy.GetComponents<Part>().Length);
            copy.GetComponent<Part>().Label = "copy";
            Loom.QueueOnMainThread(() => Debug.Log("parity: queued work ran"));
        }

        public static void RunGame()
        {
            Debug.Log("parity: found " + Object.FindObjectsOfType<Part>().Length);
        }
    }
}
