// Interpreted code of the data-loading tests: tables and the write queue through Game.dll only.
using System;
using System.Collections.Generic;
using System.Text;
using Engine;
using Game.Tool;

namespace HotUpdateScripts
{
    public static class Tables
    {
        // Records searched by text form, the cache, a missing table.
        public static string Level()
        {
            var loader = new JsonLoadFromFile();
            JsonResult level = loader.GetData("level");
            var parts = new List<string>();
            parts.Add(level.Count + " records");
            parts.Add(level.FindJsonData("id", 2)["name"].ToString());
            parts.Add(level.FindJsonDatas("id", 5).Count + " with id 5");
            parts.Add(level.FindJsonDatas("id", 5.0).Count + " with id 5.0");
            parts.Add(level.FindJsonData("id", 7) == null ? "no 7" : "7");
            parts.Add(level[0]["tags"].ToString());
            parts.Add(level[0]["boss"].ToString() + "/" + level[0]["speed"].AsFloat());
            parts.Add(ReferenceEquals(loader.GetData("level"), new JsonLoadFromFile().GetData("level")) ? "cached" : "read again");
            parts.Add(loader.GetJsonData("level")[1]["name"].ToString());
            parts.Add(loader.GetData("shop") == null ? "no shop" : "shop");
            try {
                loader.GetJsonData("shop");
                parts.Add("shop data");
            } catch (System.IO.FileNotFoundException) {
                parts.Add("shop missing");
            }
            parts.Add(new JsonResult("[1,2]").Count + " in a text");
            return string.Join(" | ", parts.ToArray());
        }

        // A missing field ends the search: none, or what was found before it.
        public static string MissingKey()
        {
            JsonResult level = new JsonLoadFromFile().GetData("level");
            return (level.FindJsonData("kind", "x") == null ? "none" : "found") + " " + level.FindJsonDatas("kind", "a").Count;
        }

        public static string Broken()
        {
            try {
                new JsonLoadFromFile().GetData("broken");
                return "parsed";
            } catch (FormatException e) {
                return "FormatException: " + e.Message;
            }
        }
    }

    public static class Writes
    {
        static Action<string, byte[]> Note(string who)
        {
            return (file, data) => Trace.Add(who + ":" + file + "=" + Encoding.UTF8.GetString(data));
        }

        // Three writes to one file and one to another in one frame; a later action for the same
        // file is ignored. Returns the queues as the pool shows them.
        public static string Queue()
        {
            CoroutinePool pool = CoroutinePool.Instance;
            pool.Add("save.json", Encoding.UTF8.GetBytes("1"), Note("first"));
            pool.Add("save.json", Encoding.UTF8.GetBytes("2"), Note("second"));
            pool.Add("save.json", Encoding.UTF8.GetBytes("3"), Note("second"));
            pool.Add("best.json", Encoding.UTF8.GetBytes("9"), Note("best"));
            var shown = new List<string>();
            foreach (var entry in pool.jsonWriteQueues) {
                var waiting = new List<string>();
                foreach (byte[] data in entry.Value.writeList)
                    waiting.Add(Encoding.UTF8.GetString(data));
                shown.Add(entry.Key + ":" + string.Join(",", waiting.ToArray()));
            }
            return string.Join(" ", shown.ToArray());
        }

        public static void Atomic(string fileName, string text)
        {
            CoroutinePool.Instance.Add(fileName, Encoding.UTF8.GetBytes(text), CoroutinePool.AtomicWrite);
        }

        public static string Refused()
        {
            try {
                CoroutinePool.Instance.Add("x.json", null, CoroutinePool.AtomicWrite);
                return "queued";
            } catch (ArgumentNullException e) {
                return "refused " + e.ParamName;
            }
        }

        public static string AtomicIsKept()
        {
            return ReferenceEquals(CoroutinePool.Instance.jsonWriteQueues["best.json"].writeAction, CoroutinePool.AtomicWrite) ? "atomic" : "other";
        }
    }
}
