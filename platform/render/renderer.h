#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/ui/draw_list.h"
#include "platform/render/png_file.h"
#include "platform/core/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace Engine::Render {

class FontLibrary;

// One SDL call of a drawn frame, as recorded for the benchmark that issues the same calls directly.
struct RecordedCall {
    enum class Kind { Clear, Fill, Copy, Clip, NoClip };
    Kind kind = Kind::Fill;
    SDL_Texture* texture = nullptr;
    int src[4] {};
    float dst[4] {};
    uint8_t color[4] {};
};

// The one drawing path with two targets: a window (SDL's accelerated renderer, software when there
// is none) or an offscreen surface (SDL's software renderer; needs no display). A frame is the
// world's sprite renderers seen through the cameras, then every canvas on top. Text uses the
// default CJK font; when no font is found the renderer still works and each text logs once that
// it cannot be drawn, naming the package to install. Main thread.
class Renderer {
public:
    enum class Target { Offscreen, Window };
    struct Options {
        int width = 1280;
        int height = 720;
        Target target = Target::Offscreen;
        std::string title = "Velmor";
        bool vsync = true;
        // Where to look for the default font (empty: FontLibrary::DefaultFontPaths()).
        std::vector<std::string> fontPaths;
    };

    // A window fails when there is no display (the error says so); offscreen always works.
    static Velmor::Result<std::unique_ptr<Renderer>> Create(Options options);
    // A window when a display is there, else offscreen.
    static Velmor::Result<std::unique_ptr<Renderer>> CreateBest(Options options);
    ~Renderer();
    Renderer(Renderer const&) = delete;
    Renderer& operator=(Renderer const&) = delete;

    Target target() const { return _target; }
    int width() const { return _width; }
    int height() const { return _height; }
    bool vsync() const { return _vsync; }
    // Null when no font was found; fontError() then says why.
    FontLibrary* fonts() const { return _fonts.get(); }
    std::string const& fontError() const { return _fontError; }
    SDL_Renderer* sdl() const { return _renderer; }
    SDL_Window* window() const { return _window; }

    // Draws the loaded scenes: clears, sprites through the cameras, then the UI (UI::Screen is
    // set to this size first).
    void Draw();
    // Shows the frame in the window (offscreen: nothing).
    void Present();
    // The window's title (offscreen: nothing).
    void SetTitle(std::string const& title);
    // The frame drawn last, RGBA rows top to bottom.
    Velmor::Result<Pixels> ReadPixels();
    Velmor::Result<void> SaveScreenshot(std::string const& path);

    // While set, Draw appends every SDL call it makes (benchmarks).
    void Record(std::vector<RecordedCall>* calls) { _recording = calls; }
    // Issues recorded calls as they are, without this layer.
    static void Replay(SDL_Renderer* renderer, std::vector<RecordedCall> const& calls);

    // The UI's draw list of the last frame.
    UI::DrawList const& drawList() const { return _drawList; }

private:
    struct Caches;
    Renderer();
    void DrawWorld();
    void DrawUI();
    SDL_Texture* SpriteTexture(Sprite const& sprite);

    Target _target = Target::Offscreen;
    int _width = 0;
    int _height = 0;
    bool _vsync = false;
    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<FontLibrary> _fonts;
    std::string _fontError;
    std::unique_ptr<Caches> _caches;
    UI::DrawList _drawList;
    std::vector<RecordedCall>* _recording = nullptr;
};

}
