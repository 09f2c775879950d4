using System.Runtime.CompilerServices;

namespace Velmor.Core {

// Text keys in the player's language from the main package's localisation table; the chosen
// language is remembered on the device.
public static class Localization {
    public const string CsvLoc = "Assets/HotUpdateResources/TextAsset/Localization.csv";

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetCurrentLanguage();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ChangeLanguageNative(string lang);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetStringNative(string key);

    public static string CurrentLanguage {
        get { return GetCurrentLanguage(); }
    }

    // Switches language and refreshes every registered text.
    public static void ChangeLanguage(string lang)
    {
        ChangeLanguageNative(lang);
    }

    public static string GetString(string key)
    {
        return GetStringNative(key);
    }
}

}
