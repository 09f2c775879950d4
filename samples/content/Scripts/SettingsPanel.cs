using Engine;

namespace HotUpdateScripts {

// The settings panel's sound switch and volume, wired to its Toggle and Slider in the scene (no
// code subscribes them). What they set lasts for the session.
public class SettingsPanel : ScriptComponent {
    public static bool SoundOn = true;
    public static float Volume = 0.8f;

    public void SetSound(bool on)
    {
        SoundOn = on;
        Debug.Log("[Game] 声音: " + (on ? "开" : "关"));
    }

    public void SetVolume(float value)
    {
        Volume = value;
        Debug.Log("[Game] 音量: " + (int)System.Math.Round(value * 100));
    }

    // What a sound plays at now.
    public static float Level { get { return SoundOn ? Volume : 0f; } }
}

}
