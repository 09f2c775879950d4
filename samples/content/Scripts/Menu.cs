using Engine;
using Velmor.Core;

namespace HotUpdateScripts {

// What the buttons call (each through its Game.UI.HotMethodCall).
public static class Menu {
    public static void Start() { if (Round.Instance != null) Round.Instance.Begin(); }
    public static void Left() { if (PlayerControl.Instance != null) PlayerControl.Instance.Step(-1); }
    public static void Right() { if (PlayerControl.Instance != null) PlayerControl.Instance.Step(1); }
    public static void Pause() { if (Round.Instance != null) Round.Instance.Pause(); }
    public static void Resume() { if (Round.Instance != null) Round.Instance.Resume(); }
    public static void Settings() { if (Round.Instance != null) Round.Instance.OpenSettings(); }
    public static void CloseSettings() { if (Round.Instance != null) Round.Instance.CloseSettings(); }

    public static void Chinese() { SetLanguage("zh-CN"); }
    public static void English() { SetLanguage("en-US"); }

    static void SetLanguage(string language)
    {
        Localization.ChangeLanguage(language);
        if (Round.Instance != null)
            Round.Instance.Relabel();
        Debug.Log("[Game] 语言: " + Localization.CurrentLanguage);
    }
}

}
