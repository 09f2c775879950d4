using System.Runtime.CompilerServices;

namespace Velmor.Core {

/// <summary>Texts by key in the player's language, from the main package's localisation table; the chosen
/// language is remembered on the device.</summary>
public static class Localization {
    /// <summary>The path of the localisation table in the main package.</summary>
    public const string CsvLoc = "Assets/HotUpdateResources/TextAsset/Localization.csv";

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetCurrentLanguage();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ChangeLanguageNative(string lang);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetStringNative(string key);

    /// <summary>The language texts are shown in.</summary>
    public static string CurrentLanguage {
        get { return GetCurrentLanguage(); }
    }

    /// <summary>Switches language and refreshes every registered text.</summary>
    public static void ChangeLanguage(string lang)
    {
        ChangeLanguageNative(lang);
    }

    /// <summary>The text of the key in the current language.</summary>
    public static string GetString(string key)
    {
        return GetStringNative(key);
    }
}

}
