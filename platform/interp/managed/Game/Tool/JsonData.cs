using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace Game.Tool {

/// <summary>The kind of a <see cref="JsonData"/> value.</summary>
public enum JsonKind { Null, Boolean, Number, String, Array, Object }

/// <summary>One parsed JSON value: a table, a record, a field. Read-only.</summary>
public sealed class JsonData {
    readonly JsonKind _kind;
    readonly string _text;
    readonly bool _boolean;
    readonly List<JsonData> _elements;
    readonly List<string> _keys;
    readonly Dictionary<string, JsonData> _fields;

    JsonData(JsonKind kind, string text, bool boolean, List<JsonData> elements, List<string> keys, Dictionary<string, JsonData> fields)
    {
        _kind = kind;
        _text = text;
        _boolean = boolean;
        _elements = elements;
        _keys = keys;
        _fields = fields;
    }

    /// <summary>A JSON string value holding <paramref name="text"/> (not parsed).</summary>
    public static JsonData FromString(string text)
    {
        return new JsonData(JsonKind.String, text ?? "", false, null, null, null);
    }

    /// <summary>What kind of value this is.</summary>
    public JsonKind Kind { get { return _kind; } }
    /// <summary>Whether this is an array.</summary>
    public bool IsArray { get { return _kind == JsonKind.Array; } }
    /// <summary>Whether this is an object.</summary>
    public bool IsObject { get { return _kind == JsonKind.Object; } }

    /// <summary>The elements of an array or the fields of an object; 0 for any other value.</summary>
    public int Count {
        get { return _elements != null ? _elements.Count : _keys != null ? _keys.Count : 0; }
    }

    /// <summary>Element <paramref name="i"/> of an array (an object's i-th field in key order).</summary>
    /// <exception cref="ArgumentOutOfRangeException">Outside 0 .. Count - 1.</exception>
    public JsonData this[int i] {
        get {
            if (i < 0 || i >= Count)
                throw new ArgumentOutOfRangeException("i", i, "the value has " + Count + " elements");
            return _elements != null ? _elements[i] : _fields[_keys[i]];
        }
    }

    /// <summary>The field <paramref name="key"/> of an object.</summary>
    /// <exception cref="KeyNotFoundException">Not an object, or no such field.</exception>
    public JsonData this[string key] {
        get {
            JsonData field;
            if (!TryGet(key, out field))
                throw new KeyNotFoundException(_kind != JsonKind.Object ? "a JSON " + _kind + " has no field \"" + key + "\"" : "no field \"" + key + "\"");
            return field;
        }
    }

    /// <summary>The field <paramref name="key"/> of an object; false when this is no object or has no such field.</summary>
    public bool TryGet(string key, out JsonData field)
    {
        field = null;
        return _fields != null && key != null && _fields.TryGetValue(key, out field);
    }

    /// <summary>Whether this object has the field <paramref name="key"/>.</summary>
    public bool Has(string key)
    {
        JsonData field;
        return TryGet(key, out field);
    }

    /// <summary>An object's field names in order; empty for any other value.</summary>
    public IList<string> Keys { get { return _keys != null ? _keys.AsReadOnly() : new List<string>().AsReadOnly(); } }

    /// <summary>A number as a double (0 for any other value).</summary>
    public double AsDouble() { return _kind == JsonKind.Number ? double.Parse(_text, NumberStyles.Float, CultureInfo.InvariantCulture) : 0; }
    /// <summary>A number as a float (0 for any other value).</summary>
    public float AsFloat() { return (float)AsDouble(); }
    /// <summary>A number as an int, truncated (0 for any other value).</summary>
    public int AsInt() { return (int)AsDouble(); }
    /// <summary>A boolean's value (false for any other value).</summary>
    public bool AsBool() { return _kind == JsonKind.Boolean && _boolean; }

    /// <summary>The text form: a string itself, a number in its shortest form (5 and 5.0 both "5"), "True" or "False", "" for null, the JSON text of an array or object.</summary>
    public override string ToString()
    {
        switch (_kind) {
        case JsonKind.Null: return "";
        case JsonKind.Boolean: return _boolean ? "True" : "False";
        case JsonKind.Array:
        case JsonKind.Object: {
            var text = new StringBuilder();
            Write(text);
            return text.ToString();
        }
        default: return _text;
        }
    }

    void Write(StringBuilder text)
    {
        switch (_kind) {
        case JsonKind.Null: text.Append("null"); break;
        case JsonKind.Boolean: text.Append(_boolean ? "true" : "false"); break;
        case JsonKind.Number: text.Append(_text); break;
        case JsonKind.String: Quote(text, _text); break;
        case JsonKind.Array:
            text.Append('[');
            for (int i = 0; i < _elements.Count; ++i) {
                if (i > 0)
                    text.Append(',');
                _elements[i].Write(text);
            }
            text.Append(']');
            break;
        default:
            text.Append('{');
            for (int i = 0; i < _keys.Count; ++i) {
                if (i > 0)
                    text.Append(',');
                Quote(text, _keys[i]);
                text.Append(':');
                _fields[_keys[i]].Write(text);
            }
            text.Append('}');
            break;
        }
    }

    static void Quote(StringBuilder text, string value)
    {
        text.Append('"');
        foreach (char c in value) {
            switch (c) {
            case '"': text.Append("\\\""); break;
            case '\\': text.Append("\\\\"); break;
            case '\n': text.Append("\\n"); break;
            case '\r': text.Append("\\r"); break;
            case '\t': text.Append("\\t"); break;
            default:
                if (c < ' ')
                    text.Append("\\u").Append(((int)c).ToString("x4"));
                else
                    text.Append(c);
                break;
            }
        }
        text.Append('"');
    }

    // The text form of a number: its shortest form, without a trailing ".0".
    static string NumberText(string token)
    {
        return token.EndsWith(".0", StringComparison.Ordinal) ? token.Substring(0, token.Length - 2) : token;
    }

    const int MaxDepth = 512;

    // Reads the JSON text the host's reader wrote back (valid, compact); `name` names it in errors.
    internal static JsonData Parse(string text, string name)
    {
        int at = 0;
        JsonData value = Read(text, ref at, name, 0);
        if (at != text.Length)
            throw Bad(name, at, "text after the value");
        return value;
    }

    static FormatException Bad(string name, int at, string what)
    {
        return new FormatException(name + ": " + what + " at character " + at);
    }

    static JsonData Read(string text, ref int at, string name, int depth)
    {
        if (depth > MaxDepth)
            throw Bad(name, at, "nesting deeper than " + MaxDepth);
        if (at >= text.Length)
            throw Bad(name, at, "the text ends inside a value");
        char c = text[at];
        if (c == '{') {
            ++at;
            var keys = new List<string>();
            var fields = new Dictionary<string, JsonData>();
            if (at < text.Length && text[at] == '}') {
                ++at;
                return new JsonData(JsonKind.Object, null, false, null, keys, fields);
            }
            for (;;) {
                string key = ReadString(text, ref at, name);
                Expect(text, ref at, ':', name);
                JsonData field = Read(text, ref at, name, depth + 1);
                if (!fields.ContainsKey(key))
                    keys.Add(key);
                fields[key] = field;
                if (at < text.Length && text[at] == ',') {
                    ++at;
                    continue;
                }
                Expect(text, ref at, '}', name);
                return new JsonData(JsonKind.Object, null, false, null, keys, fields);
            }
        }
        if (c == '[') {
            ++at;
            var elements = new List<JsonData>();
            if (at < text.Length && text[at] == ']') {
                ++at;
                return new JsonData(JsonKind.Array, null, false, elements, null, null);
            }
            for (;;) {
                elements.Add(Read(text, ref at, name, depth + 1));
                if (at < text.Length && text[at] == ',') {
                    ++at;
                    continue;
                }
                Expect(text, ref at, ']', name);
                return new JsonData(JsonKind.Array, null, false, elements, null, null);
            }
        }
        if (c == '"')
            return FromString(ReadString(text, ref at, name));
        if (Word(text, ref at, "true"))
            return new JsonData(JsonKind.Boolean, null, true, null, null, null);
        if (Word(text, ref at, "false"))
            return new JsonData(JsonKind.Boolean, null, false, null, null, null);
        if (Word(text, ref at, "null"))
            return new JsonData(JsonKind.Null, null, false, null, null, null);
        int start = at;
        while (at < text.Length && "+-0123456789.eE".IndexOf(text[at]) >= 0)
            ++at;
        if (at == start)
            throw Bad(name, at, "'" + c + "' where a value was expected");
        return new JsonData(JsonKind.Number, NumberText(text.Substring(start, at - start)), false, null, null, null);
    }

    static bool Word(string text, ref int at, string word)
    {
        if (string.CompareOrdinal(text, at, word, 0, word.Length) != 0)
            return false;
        at += word.Length;
        return true;
    }

    static void Expect(string text, ref int at, char c, string name)
    {
        if (at >= text.Length || text[at] != c)
            throw Bad(name, at, "'" + c + "' expected");
        ++at;
    }

    static string ReadString(string text, ref int at, string name)
    {
        Expect(text, ref at, '"', name);
        var value = new StringBuilder();
        while (at < text.Length && text[at] != '"') {
            char c = text[at++];
            if (c != '\\') {
                value.Append(c);
                continue;
            }
            if (at >= text.Length)
                break;
            char e = text[at++];
            switch (e) {
            case 'b': value.Append('\b'); break;
            case 'f': value.Append('\f'); break;
            case 'n': value.Append('\n'); break;
            case 'r': value.Append('\r'); break;
            case 't': value.Append('\t'); break;
            case 'u':
                if (at + 4 > text.Length)
                    throw Bad(name, at, "a cut \\u escape");
                value.Append((char)int.Parse(text.Substring(at, 4), NumberStyles.HexNumber, CultureInfo.InvariantCulture));
                at += 4;
                break;
            default: value.Append(e); break;
            }
        }
        Expect(text, ref at, '"', name);
        return value.ToString();
    }
}

}
