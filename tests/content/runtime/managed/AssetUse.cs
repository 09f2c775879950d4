using System;
using System.Threading.Tasks;
using Engine;
using Velmor.Core;

namespace Fixture {

// Managed code loading assets by path.
public static class AssetUse {
    static string s_async = "pending";

    public static string LoadNow()
    {
        TextAsset a = AssetMgr.Load<TextAsset>("Assets/A/a.txt");
        Engine.Object b = AssetMgr.Load("Assets/B/b.txt", "Main");
        Sprite none = AssetMgr.Load<Sprite>("Assets/C/c.txt");
        Engine.Object missing = AssetMgr.Load("Assets/Nowhere.txt");
        return a.text + " " + a.bytes.Length + " " + b.GetType().Name + " " + ((TextAsset)b).text + " " + (none == null) + " " + (missing == null)
            + " " + AssetMgr.RuntimeMode;
    }

    // A sprite by path, typed and untyped; a texture is no sprite.
    public static string LoadSprites()
    {
        Sprite icon = AssetMgr.Load<Sprite>("Assets/Art/icon.png", "Art");
        Engine.Object untyped = AssetMgr.Load("Assets/Art/icon.png", "Art");
        Sprite texture = AssetMgr.Load<Sprite>("Assets/Art/tile.png", "Art");
        return icon.name + " " + icon.rect + " " + icon.pivot + " " + (untyped == icon) + " " + (texture == null);
    }

    public static void StartAsync()
    {
        s_async = "pending";
        AssetMgr.LoadAsync<TextAsset>("Assets/C/c.txt").ContinueWith(t => s_async = t.Result.text, TaskContinuationOptions.ExecuteSynchronously);
    }

    public static string AsyncResult()
    {
        return s_async;
    }

    public static string Misuse()
    {
        try {
            AssetMgr.Load<Transform>("Assets/A/a.txt");
            return "loaded";
        } catch (ArgumentException e) {
            return e.Message;
        }
    }
}

}
