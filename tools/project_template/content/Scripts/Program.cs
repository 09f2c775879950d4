using Engine;

namespace HotUpdateScripts {

// The game's entry points: the host calls SetupGame once the hot assembly is loaded, then binds the
// game scene's classes (ClassBind), then calls RunGame.
public static class Program {
    public static void SetupGame()
    {
        Debug.Log("[Game] SetupGame");
    }

    public static void RunGame()
    {
        // The update screen stays below the game scene: hide it.
        SceneObject updateCanvas = SceneObject.Find("UpdateCanvas");
        if (updateCanvas != null)
            updateCanvas.SetActive(false);
        Debug.Log("[Game] RunGame");
    }
}

}
