// velmor render SCENE_FILE --out PNG [--size WxH] [--frames N] [--input FILE] [--package DIR] [--window]
//
// Opens a scene file, steps N frames of 1/60 s with the scripted input, and writes the last frame as
// a PNG drawn offscreen; with --window the frames are shown in a window in real time instead (and
// the window stays until it is closed). Sprites the scene names by bundle come from the bundle
// files of --package DIR. Exits 1 when the scene, the input or the screenshot fails.

#include "tools/commands.h"
#include "tools/package_sprites.h"

#include "platform/core/regular_file.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/scripted_input.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_input.h"
#include "platform/render/sprite_renderer.h"
#include "startup/host_root.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace Tools {

namespace {

// 64 MiB; the scene file is read into memory whole.
constexpr uint64_t kMaxSceneBytes = 64u << 20;

// The initial values are the command's defaults: a member keeps its value when its option is not
// given.
struct RenderOptions {
    std::string scene;
    std::string out;
    std::string size = "1280x720";
    int frames = 1;
    std::string input;
    std::string package;
    bool window = false;
};

// Splits at the first "x" and requires each side to be a number to its last character. For
// "1280x720" the split is at 4, and stoi uses 4 characters and then 3. "1280x720p" fails because
// stoi uses 3 of the 4 characters after the "x". The outputs may already be changed when this
// returns false.
bool ParseSize(std::string const& text, int& width, int& height)
{
    auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    // stoi throws when there is no number, as in "x720", or when the value does not fit an int;
    // both count as a bad size.
    try {
        size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        if (used != x)
            return false;
        height = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1)
            return false;
    } catch (std::exception const&) {
        return false;
    }
    return width >= 1 && height >= 1 && width <= 8192 && height <= 8192;
}

// Checks the options first, then sets up host, sprite resolver and renderer, then loads the scene
// and the input, and only then steps frames, in a window or offscreen.
int Run(RenderOptions const& options)
{
    int width = 0, height = 0;
    if (!ParseSize(options.size, width, height)) {
        std::fprintf(stderr, "velmor render: --size must be WxH, 1..8192 each (got \"%s\")\n", options.size.c_str());
        return 1;
    }
    // A window can be the whole point of a run, so there the PNG is optional; offscreen it is the
    // only output.
    if (options.out.empty() && !options.window) {
        std::fprintf(stderr, "velmor render: --out PNG is required without --window\n");
        return 1;
    }
    if (auto installed = Velmor::Startup::InstallHost(); !installed) {
        std::fprintf(stderr, "velmor render: %s\n", installed.GetError().message.c_str());
        return 1;
    }
    // Without a display the window would be one nobody can see or close: the run would never end.
    if (options.window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "velmor render: --window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); without it, draw offscreen with --out\n");
        return 1;
    }
    // Set before the scene is loaded, so that its bundle sprites can already be looked up. Without
    // --package the resolver is still set, and answers each lookup with an error.
    Engine::UI::Toolkit::SetSpriteResolver(PackageSprites(options.package));

    Engine::Render::Renderer::Options target;
    target.width = width;
    target.height = height;
    target.target = options.window ? Engine::Render::Renderer::Target::Window : Engine::Render::Renderer::Target::Offscreen;
    target.title = "velmor render " + std::filesystem::path(options.scene).filename().string();
    auto renderer = Engine::Render::Renderer::Create(target);
    if (!renderer) {
        std::fprintf(stderr, "velmor render: %s\n", renderer.GetError().message.c_str());
        return 1;
    }

    auto file = Velmor::RegularFile::Open(options.scene, kMaxSceneBytes);
    if (!file) {
        std::fprintf(stderr, "velmor render: %s\n", file.GetError().message.c_str());
        return 1;
    }
    auto bytes = file.Value().ReadAll();
    if (!bytes) {
        std::fprintf(stderr, "velmor render: %s\n", bytes.GetError().message.c_str());
        return 1;
    }
    std::string text(bytes.Value().begin(), bytes.Value().end());
    auto scene = Engine::SceneManager::LoadSceneFromText(text, options.scene);
    if (!scene) {
        std::fprintf(stderr, "velmor render: %s\n", scene.GetError().message.c_str());
        return 1;
    }
    // Added only when the scene brings none of its own, so a scene that has one does not end up
    // with two.
    if (!Engine::Object::FindObjectOfType<Engine::UI::EventSystem>())
        Engine::SceneObject::Create("EventSystem")->AddComponent<Engine::UI::EventSystem>();

    // Declared outside the block so that the scripted input lives through all the frames below,
    // not just until it has been loaded.
    std::unique_ptr<Engine::UI::ScriptedInput> input;
    if (!options.input.empty()) {
        auto loaded = Engine::UI::ScriptedInput::Load(options.input);
        if (!loaded) {
            std::fprintf(stderr, "velmor render: %s\n", loaded.GetError().message.c_str());
            return 1;
        }
        input = std::move(loaded.Value());
        input->Start();
    }

    auto& draw = *renderer.Value();
    if (options.window) {
        Engine::Render::SdlInput windowInput(draw);
        // Counts the callback's calls, so with --frames 3 the PNG is taken on the third one while
        // the window carries on. Without --out, saved starts as true and no screenshot is tried.
        int64_t stepped = 0;
        bool saved = options.out.empty();
        Engine::Render::RunWindowed(draw, [&] {
            if (++stepped == options.frames && !saved) {
                saved = true;
                if (auto written = draw.SaveScreenshot(options.out); !written)
                    std::fprintf(stderr, "velmor render: %s\n", written.GetError().message.c_str());
            }
            return false;
        });
        return 0;
    }
    // The step is fixed, whatever time the work really takes: 60 frames advance the scene by one
    // second, so the same frame count stands for the same scene time on a slow machine.
    for (int i = 0; i < options.frames; ++i)
        Engine::Runtime::Step(1.f / 60.f);
    // Drawn once, after the last step; the frames before it are stepped but not drawn by this
    // loop. It has to come before the screenshot.
    draw.Draw();
    if (auto written = draw.SaveScreenshot(options.out); !written) {
        std::fprintf(stderr, "velmor render: %s\n", written.GetError().message.c_str());
        return 1;
    }
    Engine::Runtime::Shutdown();
    return 0;
}

}

// The options are shared with the callback because it runs after this function has returned;
// context is only referenced and must still exist then.
void AddRenderCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<RenderOptions>();
    auto* command = app.add_subcommand("render", "Draws a scene file's frame N (offscreen) into a PNG, or shows it in a window");
    command->add_option("scene", options->scene, "Scene file (JSON)")->required();
    command->add_option("--out", options->out, "PNG file to write");
    command->add_option("--size", options->size, "Screen size WxH (default 1280x720)");
    // The lower bound of 1 means at least one step before the offscreen shot, and a number that
    // the window's counter, whose first value is 1, can reach.
    command->add_option("--frames", options->frames, "Frames to step before the shot (default 1)")->check(CLI::Range(1, 1000000));
    command->add_option("--input", options->input, "Scripted input file (JSON)");
    command->add_option("--package", options->package, "Package directory holding the bundle files the scene names");
    command->add_flag("--window", options->window, "Show the frames in a window instead of drawing offscreen");
    command->callback([options, &context] { context.exitCode = Run(*options); });
}

}
