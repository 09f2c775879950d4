using System;
using System.Collections.Generic;
using System.Globalization;
using Velmor.Core;

namespace Game.Tool {

/// <summary>A JSON table, normally an array of records, searched by a field's text form.</summary>
public sealed class JsonResult {
    readonly JsonData _jsonData;

    /// <summary>Wraps a parsed value.</summary>
    public JsonResult(JsonData jsonData)
    {
        _jsonData = jsonData;
    }

    /// <summary>Wraps the text as a JSON string value; the text is not parsed.</summary>
    public JsonResult(string json)
    {
        _jsonData = JsonData.FromString(json);
    }

    /// <summary>The wrapped value.</summary>
    public JsonData Data { get { return _jsonData; } }

    /// <summary>The number of elements of the wrapped value (0 for a value that is no array or object).</summary>
    public int Count { get { return _jsonData == null ? 0 : _jsonData.Count; } }

    /// <summary>Element <paramref name="i"/>.</summary>
    public JsonData this[int i] { get { return _jsonData[i]; } }

    /// <summary>The first element whose field <paramref name="key"/> has the text form of <paramref name="compareValue"/> (compared exactly), or null. An element without that field is logged and ends the search with null.</summary>
    public JsonData FindJsonData(string key, object compareValue)
    {
        string wanted = TextOf(compareValue);
        for (int i = 0; i < Count; ++i) {
            JsonData field;
            if (!_jsonData[i].TryGet(key, out field)) {
                Log.Print("你在 JsonResult.FindJsonData 的方法中，传入的 key：" + key + " 未在Json对象中找到，请检查你传入的key");
                return null;
            }
            if (field.ToString() == wanted)
                return _jsonData[i];
        }
        return null;
    }

    /// <summary>Every element whose field <paramref name="key"/> has the text form of <paramref name="comparedValue"/>, in order. An element without that field is logged and ends the search with what was found before it.</summary>
    public List<JsonData> FindJsonDatas(string key, object comparedValue)
    {
        var found = new List<JsonData>();
        string wanted = TextOf(comparedValue);
        for (int i = 0; i < Count; ++i) {
            JsonData field;
            if (!_jsonData[i].TryGet(key, out field)) {
                Log.Print("你在 JsonResult.FindJsonDatas 的方法中，传入的 key：" + key + " 未在Json对象中找到，请检查你传入的key");
                return found;
            }
            if (field.ToString() == wanted)
                found.Add(_jsonData[i]);
        }
        return found;
    }

    // The text form JsonData.ToString gives, for a value of C#.
    static string TextOf(object value)
    {
        if (value == null)
            return "";
        if (value is bool)
            return (bool)value ? "True" : "False";
        if (value is float || value is double) {
            double d = Convert.ToDouble(value, CultureInfo.InvariantCulture);
            return d.ToString("R", CultureInfo.InvariantCulture).Replace("E", "e");
        }
        IConvertible number = value as IConvertible;
        if (number != null && !(value is string) && !(value is char))
            return number.ToString(CultureInfo.InvariantCulture);
        return value.ToString();
    }
}

}
