#pragma once

#include "platform/core/result.h"
#include "platform/engine/ui/input.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class SceneObject;
namespace Render {
class Renderer;
class SdlInput;
}
namespace UI {
class ScriptedInput;
}
}

namespace Tools {

// An application folder: "app.json" names the first scene, the dialog template, the TapTap
// stand-in's settings, the content server, the click script of headless runs and the folder of the
// build's secrets:
//   {"version": "1.0.0", "firstScene": "FirstScene.scene", "messageBox": "Resources/MessageBox.json",
//    "taptap": "taptap.json", "contentServer": "http://127.0.0.1:7888/DLC/", "input": "demo-input.json",
//    "secrets": "../content/keys"}
// Paths are inside the folder, but for "secrets" (relative to it, or absolute: the developer's
// own keys, kept out of what ships).
struct AppConfig {
    std::filesystem::path dir;
    std::string version = "1.0.0";
    // Paths relative to the folder, as app.json names them.
    std::string firstScene;
    std::string messageBox;
    std::string taptap;
    // Empty when app.json names none (the first scene's updater then decides).
    std::string contentServer;
    // Empty when app.json names none.
    std::string input;
    std::filesystem::path secrets;

    static Velmor::Result<AppConfig> Read(std::filesystem::path const& dir);

    // The file `relative` of the folder (the setting `what`), at most 4 MiB: refused when it is not
    // a regular file inside the folder, symbolic links followed.
    Velmor::Result<std::string> ReadText(std::string const& relative, std::string_view what) const;
};

// The secrets of a build, each read from a file (never from the command line, never logged): the
// hot assembly's AES key, the public key its signature is checked with, the TapTap client token.
struct AppSecrets {
    std::string hotKey;
    std::string publicKey;
    std::string clientToken;

    // Reads "aes.txt", "release.pub" and "taptap_token.txt" of `dir`; a missing file leaves its
    // value empty.
    static AppSecrets ReadFrom(std::filesystem::path const& dir);
};

// Runs an application: a fresh engine with every component type registered, the data directory,
// the TapTap stand-in, the dialog template and the first scene with the run's settings.
class AppHost {
public:
    // `dataDir` holds the device's files ("device/": downloads and settings) and the TapTap
    // stand-in's session; `serverUrl`, when not empty, replaces the content server of app.json and
    // of the first scene.
    // A window when one is asked for and a display is there, else an offscreen frame.
    enum class Display { Offscreen, WindowWhenPossible };
    static Velmor::Result<std::unique_ptr<AppHost>> Start(AppConfig const& config, AppSecrets const& secrets, std::string const& serverUrl, std::filesystem::path const& dataDir,
        Display display = Display::Offscreen);
    ~AppHost();

    // One frame of `deltaTime` seconds, then drawn (and shown in the window).
    void Step(float deltaTime);
    // Draws the frame offscreen too, which Step leaves to screenshots (the frame benchmark pays for it).
    void Draw();
    // A click of the pointer at the centre of the object at `path`, delivered with the next frame's
    // input as a player's click is.
    void Click(std::string const& path);
    // A tap (press and release at one pixel) on the scene object at `path` where the first camera
    // shows it, delivered with the next frame's input; nothing when it is not on the screen.
    void Tap(std::string const& path);
    // Presses a key for a frame, as a player would.
    void PressKey(Engine::UI::KeyCode key);
    // Writes the last drawn frame as a PNG.
    Velmor::Result<void> Screenshot(std::filesystem::path const& path);
    bool windowed() const;
    // The window's title (nothing offscreen).
    void SetWindowTitle(std::string const& title);

    // The first object active in the hierarchy at "Root/child/..." (the root by name), or null.
    static Engine::SceneObject* FindVisible(std::string const& path);
    // The screen point (pixels, origin bottom-left) of the active scene object at `path` as the
    // first camera (lowest depth) draws it; none when there is no such object or camera, or the
    // point is off the screen.
    static std::optional<Engine::Vector2> ScreenPointOf(std::string const& path);

private:
    AppHost() = default;
    std::unique_ptr<Engine::Render::Renderer> _renderer;
    // The window's keyboard, mouse, touch and close button, while there is a window.
    std::unique_ptr<Engine::Render::SdlInput> _windowInput;
    std::vector<std::unique_ptr<Engine::UI::ScriptedInput>> _clicks;
};

// Writes the first scene's text with the run's settings in the components that hold them. The
// content server is set in one place: `commandLineServer` when given, else app.json's
// `contentServer`, else the updater's own `baseURL`; a scene whose `baseURL` disagrees with
// app.json's is refused rather than one of them silently winning. Also refused, saying what is
// missing: downloaded content (updater mode Build) without a public key to check it with, and a
// TapTap sign-in whose client token is missing or not of a client token's form.
Velmor::Result<std::string> PatchFirstScene(std::string const& sceneText, std::string const& commandLineServer, std::string const& appServer, AppSecrets const& secrets);

// Whether `token` has the form of a TapTap client token: 40 ASCII letters and digits.
bool IsClientTokenForm(std::string_view token);

}
