#pragma once

#include "platform/core/event.h"

#include <string>
#include <string_view>

namespace Engine {

// Application services. Values are reset by Runtime::Reset. Main thread.
class Application {
public:
    static std::string const& version();
    static void SetVersion(std::string version);

    // Asks the run loop to stop after this frame (Runtime::RunRealTime then runs Shutdown).
    static void Quit();
    static bool quitRequested();

    // Writable data directory (downloads, settings). Default: $VELMOR_DATA_DIR, else
    // $XDG_DATA_HOME/velmor, else ~/.local/share/velmor. Changing it rereads the settings.
    static std::string const& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Shipped content directory (read-only at run time). Default "StreamingAssets".
    static std::string const& streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);

    // The UI culture name, e.g. "zh-CN": from LC_ALL / LC_MESSAGES / LANG, else "en-US".
    static std::string const& cultureName();
    static void SetCultureName(std::string name);

    // Frames a second the run loop keeps; -1 (the default) or 0: the loop's own rate (60). Above
    // 1000 it is 1000.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // The frame rate a run loop keeps: targetFrameRate when set, else `fallback`.
    static int FrameRateOr(int fallback);

    static bool isEditor() { return false; }
    // True while the game runs (the default); tools that only read scenes may switch it off.
    static bool isPlaying();
    static void SetIsPlaying(bool playing);

    // There is no browser in this host: the address is logged ("OpenURL: " + url).
    static void OpenURL(std::string_view url);

    // Raised by Runtime::Shutdown before the scenes close.
    static Velmor::Event<>& quitting();
};

}
