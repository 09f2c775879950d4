using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>A text file loaded from a bundle (a table, a localisation file); it reads as null once its bundle is unloaded.</summary>
public sealed class TextAsset : Object {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetText(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern byte[] GetBytes(long id);

    /// <summary>The file's bytes as UTF-8 text (an invalid sequence reads as U+FFFD).</summary>
    public string text {
        get { return GetText(CheckedId()); }
    }

    /// <summary>A copy of the file's bytes.</summary>
    public byte[] bytes {
        get { return GetBytes(CheckedId()); }
    }

    /// <summary>The text.</summary>
    public override string ToString()
    {
        return Alive ? text : "null";
    }
}

/// <summary>A template object loaded from a bundle (a prefab): a tree of objects in the scene file's form; <c>Object.Instantiate(template)</c> builds a scene object from it.</summary>
public sealed class TemplateObject : Object {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetJson(long id);

    /// <summary>The template's object tree as scene-file JSON.</summary>
    public string json {
        get { return GetJson(CheckedId()); }
    }
}

}
