// Interpreted code of the game-component tests: it reaches the components through Game.dll only.
using System.Collections.Generic;
using Engine;
using Game.Global;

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

    public static class Faces
    {
        static string Text(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

        public static string ColorOf(string key)
        {
            ColorPrefab prefab = ColorPrefab.Instance;
            return prefab == null ? "none" : Text(prefab.GetColor(key));
        }

        public static string FlipDebug()
        {
            DevelopStateConfig config = DevelopStateConfig.Instance;
            if (config == null)
                return "none";
            bool before = config.isDebug;
            config.isDebug = !before;
            return before + ">" + config.isDebug + " editor " + config.IsEditor;
        }
    }
}
