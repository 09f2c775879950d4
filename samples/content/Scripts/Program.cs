using Engine;

namespace HotUpdateScripts {

// The game's entry points, called by the host once the hot assembly is loaded.
public static class Program {
    public static void SetupGame()
    {
        Debug.Log("[Game] SetupGame: 载入游戏规则");
    }

    public static void RunGame()
    {
        SceneObject root = SceneObject.Find("GameRoot");
        Debug.Log("[Game] RunGame: 游戏开始, 场景根节点 " + (root != null ? root.name : "缺失"));
    }
}

}
