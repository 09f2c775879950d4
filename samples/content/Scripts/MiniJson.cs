using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace HotUpdateScripts {

// Reads JSON text into Dictionary<string, object>, List<object>, double, string, bool and null.
// The rules table is small and ours; a fault is reported with its offset.
public sealed class MiniJson {
    readonly string _text;
    int _at;

    MiniJson(string text) { _text = text; }

    public static object Parse(string text)
    {
        var reader = new MiniJson(text ?? "");
        object value = reader.Value();
        reader.Space();
        if (reader._at != reader._text.Length)
            throw reader.Fault("text after the value");
        return value;
    }

    FormatException Fault(string what) { return new FormatException("JSON: " + what + " at offset " + _at); }

    void Space()
    {
        while (_at < _text.Length && char.IsWhiteSpace(_text[_at]))
            _at++;
    }

    object Value()
    {
        Space();
        if (_at >= _text.Length)
            throw Fault("a value is missing");
        char c = _text[_at];
        if (c == '{') return Members();
        if (c == '[') return Elements();
        if (c == '"') return Text();
        if (Word("true")) return true;
        if (Word("false")) return false;
        if (Word("null")) return null;
        int start = _at;
        while (_at < _text.Length && "+-0123456789.eE".IndexOf(_text[_at]) >= 0)
            _at++;
        double number;
        if (_at == start || !double.TryParse(_text.Substring(start, _at - start), NumberStyles.Float, CultureInfo.InvariantCulture, out number))
            throw Fault("not a value");
        return number;
    }

    bool Word(string word)
    {
        if (string.CompareOrdinal(_text, _at, word, 0, word.Length) != 0)
            return false;
        _at += word.Length;
        return true;
    }

    void Expect(char c)
    {
        Space();
        if (_at >= _text.Length || _text[_at] != c)
            throw Fault("'" + c + "' expected");
        _at++;
    }

    Dictionary<string, object> Members()
    {
        var members = new Dictionary<string, object>();
        Expect('{');
        Space();
        if (_at < _text.Length && _text[_at] == '}') { _at++; return members; }
        while (true) {
            Space();
            string key = Text();
            Expect(':');
            members[key] = Value();
            Space();
            if (_at < _text.Length && _text[_at] == ',') { _at++; continue; }
            Expect('}');
            return members;
        }
    }

    List<object> Elements()
    {
        var elements = new List<object>();
        Expect('[');
        Space();
        if (_at < _text.Length && _text[_at] == ']') { _at++; return elements; }
        while (true) {
            elements.Add(Value());
            Space();
            if (_at < _text.Length && _text[_at] == ',') { _at++; continue; }
            Expect(']');
            return elements;
        }
    }

    string Text()
    {
        Expect('"');
        var text = new StringBuilder();
        while (_at < _text.Length && _text[_at] != '"') {
            char c = _text[_at++];
            if (c != '\\') { text.Append(c); continue; }
            if (_at >= _text.Length) break;
            char e = _text[_at++];
            switch (e) {
            case 'n': text.Append('\n'); break;
            case 't': text.Append('\t'); break;
            case 'r': text.Append('\r'); break;
            case 'b': text.Append('\b'); break;
            case 'f': text.Append('\f'); break;
            case 'u':
                if (_at + 4 > _text.Length) throw Fault("a cut \\u escape");
                text.Append((char)int.Parse(_text.Substring(_at, 4), NumberStyles.HexNumber, CultureInfo.InvariantCulture));
                _at += 4;
                break;
            default: text.Append(e); break;
            }
        }
        Expect('"');
        return text.ToString();
    }
}

}
