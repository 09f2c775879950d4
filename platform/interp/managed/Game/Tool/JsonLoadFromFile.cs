using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Game.Tool {

/// <summary>The game's JSON tables from the package "Main": table <c>msg</c> is the text asset "Assets/HotUpdateResources/TextAsset/" + msg + ".json". Two caches, one for each call, filled on first use and never emptied. Main thread.</summary>
public class JsonLoadFromFile {
    // The table's JSON text as the host's reader wrote it back; null when the asset does not exist
    // and `missingIsError` is false. Text that does not parse (or a missing table when it is an
    // error) is logged ("你获取" ...) and thrown.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string LoadNative(string msg, bool missingIsError);

    static Dictionary<string, JsonResult> jsonResultCache;
    static Dictionary<string, JsonData> jsonDataCache;

    /// <summary>The table wrapped in a <see cref="JsonResult"/> (cached), or null when the table asset does not exist (nothing is cached then).</summary>
    /// <exception cref="FormatException">The table's text is not JSON; the message names the file and the place.</exception>
    public JsonResult GetData(string msg)
    {
        if (jsonResultCache == null)
            jsonResultCache = new Dictionary<string, JsonResult>();
        JsonResult cached;
        if (jsonResultCache.TryGetValue(msg, out cached))
            return cached;
        string text = LoadNative(msg, false);
        if (text == null)
            return null;
        var result = new JsonResult(JsonData.Parse(text, msg));
        jsonResultCache.Add(msg, result);
        return result;
    }

    /// <summary>The parsed table (cached).</summary>
    /// <exception cref="FormatException">The table's text is not JSON.</exception>
    /// <exception cref="System.IO.FileNotFoundException">The table asset does not exist.</exception>
    public JsonData GetJsonData(string msg)
    {
        if (jsonDataCache == null)
            jsonDataCache = new Dictionary<string, JsonData>();
        JsonData cached;
        if (jsonDataCache.TryGetValue(msg, out cached))
            return cached;
        var data = JsonData.Parse(LoadNative(msg, true), msg);
        jsonDataCache.Add(msg, data);
        return data;
    }
}

}
