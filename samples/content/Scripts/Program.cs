using Engine;
using Velmor.Core;

namespace HotUpdateScripts {

// The game's entry points, called by the host once the hot assembly is loaded.
public static class Program {
    public static void SetupGame()
    {
        Debug.Log("[Game] SetupGame: 载入游戏规则 v" + Rules.Version);
        // Work queued for the main thread runs at the next drain of the queue.
        Loom.QueueOnMainThread(() => Debug.Log("[Game] Loom: 主线程任务已执行"));
    }

    public static void RunGame()
    {
        SceneObject root = SceneObject.Find("GameRoot");
        Debug.Log("[Game] RunGame: 游戏开始, 场景根节点 " + (root != null ? root.name : "缺失"));
        // The start-up screen stays below the game: hide it.
        SceneObject updateCanvas = SceneObject.Find("UpdateCanvas");
        if (updateCanvas != null)
            updateCanvas.SetActive(false);
    }
}

}
