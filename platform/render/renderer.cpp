/*
 * Draws the loaded scenes through SDL into a window or an offscreen surface, and reads the result
 * back as pixels. Create builds the SDL objects and fonts and sets the process-wide font metrics
 * and screen size. Draw then runs the world pass before the UI pass, so canvases end up on top.
 * Both passes share one cache of sprite textures, and the UI pass adds glyph textures per font,
 * made on first use. These textures belong to the SDL renderer, so the cache has to be emptied
 * before that renderer is destroyed.
 */
#include "platform/render/renderer.h"

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/text_layout.h"
#include "platform/engine/ui/ui_context.h"
#include "platform/render/font_library.h"
#include "platform/render/sprite_renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace Engine::Render {

namespace {

using UI::Detail::PathOf;

// Turns a 0..1 colour component into a byte, rounding to nearest: 0.5 gives 127.5 and so 128. NaN
// and infinities become 0, because clamp cannot order NaN and lround of it has no defined value.
uint8_t Channel(float v)
{
    return uint8_t(std::lround(std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f) * 255.f));
}

}

// Owns the SDL textures made for sprites and glyphs, and remembers which errors were already
// logged.
struct Renderer::Caches {
    struct Glyph {
        // Stays null when the glyph could not be rendered; the entry is kept so the attempt is not
        // repeated every frame.
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    struct FontSlot {
        UI::FontKey key;
        std::unordered_map<char32_t, Glyph> glyphs;
    };
    // Held by pointer so that lastFont and references returned by Slot stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<FontSlot>> fonts;
    FontSlot* lastFont = nullptr;
    // Keyed by the sprite's packed object id, which lets Draw look up whether the sprite still
    // exists.
    std::unordered_map<uint64_t, SDL_Texture*> sprites;
    std::unordered_set<uint64_t> reported;
    // Counts calls to Draw and times the cleanup of old sprite textures.
    int64_t frames = 0;

    // Needs the SDL renderer to be alive still: SDL frees a renderer's textures along with it, and
    // destroying them afterwards would touch freed memory.
    ~Caches()
    {
        for (auto& slot : fonts)
            for (auto& [cp, glyph] : slot->glyphs)
                if (glyph.texture)
                    SDL_DestroyTexture(glyph.texture);
        for (auto& [id, texture] : sprites)
            SDL_DestroyTexture(texture);
    }

    // Finds the glyph cache of a font, or adds an empty one. Consecutive texts often share a font,
    // so the last hit is tried before the linear search.
    FontSlot& Slot(UI::FontKey const& key)
    {
        if (lastFont && lastFont->key == key)
            return *lastFont;
        for (auto& slot : fonts)
            if (slot->key == key)
                return *(lastFont = slot.get());
        fonts.push_back(std::make_unique<FontSlot>());
        fonts.back()->key = key;
        return *(lastFont = fonts.back().get());
    }

    // Logs once per object and kind.
    void Report(Object const* owner, int kind, std::string const& message)
    {
        // Three low bits hold the kind, so kinds must stay within 0..7: packed id 5 with kind 2
        // gives 42, and with kind 3 gives 43. Reports without an owner share id 0, so they are
        // logged once per kind.
        uint64_t key = (owner ? owner->GetId().Packed() : 0) * 8 + uint64_t(kind);
        if (reported.insert(key).second)
            Debug::LogError(message, const_cast<Object*>(owner));
    }
};

Renderer::Renderer()
    : _caches(std::make_unique<Caches>())
{
}

Renderer::~Renderer()
{
    // The metrics pointer is global, and a renderer created later may have replaced it. It is
    // cleared only while it still points at this renderer's fonts, which are about to go.
    if (_fonts && &UI::CurrentFontMetrics() == _fonts.get())
        UI::SetFontMetrics(nullptr);
    // Order matters from here: textures before their renderer, the renderer before the window or
    // surface it draws into.
    _caches.reset();
    if (_renderer)
        SDL_DestroyRenderer(_renderer);
    if (_window)
        SDL_DestroyWindow(_window);
    if (_surface)
        SDL_FreeSurface(_surface);
    // The video subsystem stays up for the process: quitting it unloads the display libraries SDL
    // opened, and what they still held would read as leaked. A later window starts faster too.
}

Velmor::Result<std::unique_ptr<Renderer>> Renderer::Create(Options options)
{
    if (options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192)
        return Velmor::Error { "renderer: the size " + std::to_string(options.width) + "x" + std::to_string(options.height) + " is not 1..8192 on each side" };
    // Owned from the start, so an early error return lets the destructor release whatever was
    // already made.
    std::unique_ptr<Renderer> self(new Renderer());
    self->_target = options.target;
    self->_width = options.width;
    self->_height = options.height;
    if (options.target == Target::Window) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Velmor::Error { std::string("renderer: no display for a window: ") + SDL_GetError() };
        self->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height, SDL_WINDOW_SHOWN);
        if (!self->_window)
            return Velmor::Error { std::string("renderer: cannot open a window: ") + SDL_GetError() };
        uint32_t flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        self->_renderer = SDL_CreateRenderer(self->_window, -1, flags);
        // With no accelerated renderer, a software one still draws in the window, though without
        // asking for vsync.
        if (!self->_renderer)
            self->_renderer = SDL_CreateRenderer(self->_window, -1, SDL_RENDERER_SOFTWARE);
        if (!self->_renderer)
            return Velmor::Error { std::string("renderer: cannot draw in the window: ") + SDL_GetError() };
        SDL_RendererInfo info {};
        SDL_GetRendererInfo(self->_renderer, &info);
        // Takes what SDL granted rather than what was asked for, since RunWindowed relies on this
        // flag to decide whether it must sleep. The zeroed info makes a failed query read as no
        // vsync.
        self->_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    } else {
        self->_surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!self->_surface)
            return Velmor::Error { std::string("renderer: cannot make the offscreen surface: ") + SDL_GetError() };
        // This renderer draws straight into the surface, so the surface must outlive it.
        self->_renderer = SDL_CreateSoftwareRenderer(self->_surface);
        if (!self->_renderer)
            return Velmor::Error { std::string("renderer: cannot draw offscreen: ") + SDL_GetError() };
    }
    SDL_SetRenderDrawBlendMode(self->_renderer, SDL_BLENDMODE_BLEND);
    auto fonts = FontLibrary::Create(options.fontPaths.empty() ? FontLibrary::DefaultFontPaths() : options.fontPaths);
    if (fonts) {
        self->_fonts = std::move(fonts.Value());
        UI::SetFontMetrics(self->_fonts.get());
    } else {
        // Missing fonts do not fail creation. The message is kept because DrawUI repeats it for
        // the texts it has to skip.
        self->_fontError = fonts.GetError().message;
        Debug::LogError(self->_fontError);
    }
    UI::Screen::SetSize(options.width, options.height);
    return self;
}

Velmor::Result<std::unique_ptr<Renderer>> Renderer::CreateBest(Options options)
{
    char const* x11 = std::getenv("DISPLAY");
    char const* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. If opening the window fails anyway,
    // the offscreen target below is used and the window's error is dropped.
    if ((x11 && *x11) || (wayland && *wayland)) {
        options.target = Target::Window;
        auto window = Create(options);
        if (window)
            return window;
    }
    options.target = Target::Offscreen;
    return Create(options);
}

namespace {

// Issues an SDL call and, when a recording is set, appends the same values to it. Colours are
// recorded as the bytes sent to SDL, so Replay needs no conversion.
struct Calls {
    SDL_Renderer* renderer;
    std::vector<RecordedCall>* recording;

    void Clear(Color c)
    {
        // Alpha is fixed at 255, so a background colour's own alpha has no effect on the cleared
        // frame.
        uint8_t rgba[4] { Channel(c.r), Channel(c.g), Channel(c.b), 255 };
        SDL_SetRenderDrawColor(renderer, rgba[0], rgba[1], rgba[2], rgba[3]);
        SDL_RenderClear(renderer);
        if (recording) {
            RecordedCall call { RecordedCall::Kind::Clear };
            std::copy(rgba, rgba + 4, call.color);
            recording->push_back(call);
        }
    }
    void Fill(SDL_FRect const& dst, uint8_t const rgba[4])
    {
        SDL_SetRenderDrawColor(renderer, rgba[0], rgba[1], rgba[2], rgba[3]);
        SDL_RenderFillRectF(renderer, &dst);
        if (recording) {
            RecordedCall call { RecordedCall::Kind::Fill };
            call.dst[0] = dst.x, call.dst[1] = dst.y, call.dst[2] = dst.w, call.dst[3] = dst.h;
            std::copy(rgba, rgba + 4, call.color);
            recording->push_back(call);
        }
    }
    void Copy(SDL_Texture* texture, SDL_Rect const& src, SDL_FRect const& dst, uint8_t const rgba[4])
    {
        // Colour and alpha modulation are state kept on the texture, and one texture serves many
        // elements. They must be set before each copy, or the tint of the previous user would
        // carry over.
        SDL_SetTextureColorMod(texture, rgba[0], rgba[1], rgba[2]);
        SDL_SetTextureAlphaMod(texture, rgba[3]);
        SDL_RenderCopyF(renderer, texture, &src, &dst);
        if (recording) {
            RecordedCall call { RecordedCall::Kind::Copy, texture };
            call.src[0] = src.x, call.src[1] = src.y, call.src[2] = src.w, call.src[3] = src.h;
            call.dst[0] = dst.x, call.dst[1] = dst.y, call.dst[2] = dst.w, call.dst[3] = dst.h;
            std::copy(rgba, rgba + 4, call.color);
            recording->push_back(call);
        }
    }
    void Clip(SDL_Rect const* clip)
    {
        SDL_RenderSetClipRect(renderer, clip);
        if (recording) {
            RecordedCall call { clip ? RecordedCall::Kind::Clip : RecordedCall::Kind::NoClip };
            if (clip)
                call.src[0] = clip->x, call.src[1] = clip->y, call.src[2] = clip->w, call.src[3] = clip->h;
            recording->push_back(call);
        }
    }
};

}

// Repeats the calls in recorded order, which matters because clips affect the calls after them.
// The textures are stored as plain pointers, so they must still exist and belong to the renderer
// passed in.
void Renderer::Replay(SDL_Renderer* renderer, std::vector<RecordedCall> const& calls)
{
    for (auto const& call : calls) {
        switch (call.kind) {
        case RecordedCall::Kind::Clear:
            SDL_SetRenderDrawColor(renderer, call.color[0], call.color[1], call.color[2], call.color[3]);
            SDL_RenderClear(renderer);
            break;
        case RecordedCall::Kind::Fill: {
            SDL_FRect dst { call.dst[0], call.dst[1], call.dst[2], call.dst[3] };
            SDL_SetRenderDrawColor(renderer, call.color[0], call.color[1], call.color[2], call.color[3]);
            SDL_RenderFillRectF(renderer, &dst);
            break;
        }
        case RecordedCall::Kind::Copy: {
            SDL_Rect src { call.src[0], call.src[1], call.src[2], call.src[3] };
            SDL_FRect dst { call.dst[0], call.dst[1], call.dst[2], call.dst[3] };
            SDL_SetTextureColorMod(call.texture, call.color[0], call.color[1], call.color[2]);
            SDL_SetTextureAlphaMod(call.texture, call.color[3]);
            SDL_RenderCopyF(renderer, call.texture, &src, &dst);
            break;
        }
        case RecordedCall::Kind::Clip: {
            SDL_Rect clip { call.src[0], call.src[1], call.src[2], call.src[3] };
            SDL_RenderSetClipRect(renderer, &clip);
            break;
        }
        case RecordedCall::Kind::NoClip:
            SDL_RenderSetClipRect(renderer, nullptr);
            break;
        }
    }
}

// Uploads a sprite's whole texture on first use and returns the cached one afterwards. Returns
// null when the size is not positive, the pixel buffer is too short or SDL fails; failures are not
// cached, so the next draw tries again.
SDL_Texture* Renderer::SpriteTexture(Sprite const& sprite)
{
    auto key = sprite.GetId().Packed();
    if (auto it = _caches->sprites.find(key); it != _caches->sprites.end())
        return it->second;
    auto const& texture = sprite.texture;
    SDL_Texture* made = nullptr;
    // Four bytes per pixel: a 16x16 texture needs at least 1024. Widening to size_t before
    // multiplying keeps large sizes from overflowing int.
    if (texture.width > 0 && texture.height > 0 && texture.pixels.size() >= size_t(texture.width) * size_t(texture.height) * 4) {
        // The surface borrows the sprite's pixels without copying or changing them; SDL merely
        // asks for a non-const pointer. Creating the texture copies them, so the surface can be
        // freed at once.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(texture.pixels.data()), texture.width, texture.height, 32,
            texture.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface) {
            made = SDL_CreateTextureFromSurface(_renderer, surface);
            SDL_FreeSurface(surface);
        }
        if (made)
            SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    }
    if (made)
        _caches->sprites.emplace(key, made);
    return made;
}

void Renderer::Draw()
{
    // The screen size is global, so it is set again here in case another renderer changed it since
    // creation.
    UI::Screen::SetSize(_width, _height);
    // At 60 frames per second this runs about every five seconds, which spares the other frames a
    // lookup for each cached sprite.
    if (++_caches->frames % 300 == 0) {
        // Textures of sprites that are gone.
        std::erase_if(_caches->sprites, [](auto const& entry) {
            if (Object::Find(ObjectId::FromPacked(entry.first)))
                return false;
            SDL_DestroyTexture(entry.second);
            return true;
        });
    }
    // A clip set on the SDL renderer between frames would otherwise cut off the world.
    SDL_RenderSetClipRect(_renderer, nullptr);
    DrawWorld();
    DrawUI();
}

void Renderer::DrawWorld()
{
    Calls calls { _renderer, _recording };
    std::vector<Camera*> cameras;
    for (auto* camera : Object::FindObjectsOfType<Camera>())
        if (camera->enabled())
            cameras.push_back(camera);
    // Lower depth draws first, so higher cameras paint over it. The stable sort keeps cameras of
    // equal depth in the order they were found.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // The frame is cleared once, with the background of the lowest camera. Clearing again per
    // camera would erase what the earlier ones drew.
    calls.Clear(cameras.empty() ? Color { 0, 0, 0, 1 } : cameras.front()->backgroundColor);
    if (cameras.empty())
        return;
    std::vector<SpriteRenderer*> sprites;
    for (auto* renderer : Object::FindObjectsOfType<SpriteRenderer>())
        if (renderer->enabled() && renderer->sprite)
            sprites.push_back(renderer);
    std::stable_sort(sprites.begin(), sprites.end(), [](SpriteRenderer* a, SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    Vector2 screen { float(_width), float(_height) };
    for (auto* camera : cameras) {
        // Written as a negated comparison so that NaN is skipped too, along with zero and negative
        // sizes that would break the division below.
        if (!(camera->orthographicSize > 0) || !std::isfinite(camera->orthographicSize))
            continue;
        // Pixels per world unit, with orthographicSize being half the visible height: size 5 on a
        // 720 pixel screen gives 72.
        float unit = screen.y / (2 * camera->orthographicSize);
        for (auto* renderer : sprites) {
            auto const& sprite = *renderer->sprite;
            auto const& texture = sprite.texture;
            // The rectangle is in texture pixels and must lie fully inside. A NaN in it fails the
            // comparisons and counts as outside.
            bool inside = sprite.rectX >= 0 && sprite.rectY >= 0 && sprite.rectWidth > 0 && sprite.rectHeight > 0
                && sprite.rectX + sprite.rectWidth <= float(texture.width) && sprite.rectY + sprite.rectHeight <= float(texture.height);
            if (!inside) {
                _caches->Report(renderer, 1, "render: " + PathOf(renderer->gameObject()) + ": Engine.SpriteRenderer: sprite \"" + sprite.name + "\" lies outside its texture; it is not drawn");
                continue;
            }
            auto* tex = SpriteTexture(sprite);
            if (!tex)
                continue;
            auto* t = renderer->transform();
            Vector3 scale = t->lossyScale();
            float ppu = renderer->pixelsPerUnit > 0 ? renderer->pixelsPerUnit : 100;
            // A 100 pixel wide sprite at 100 pixels per unit, with 72 screen pixels per unit and
            // scale 1, comes out 72 pixels wide. The sign of the scale is left to the flip below,
            // since SDL needs a positive size.
            float w = sprite.rectWidth / ppu * unit * std::abs(scale.x);
            float h = sprite.rectHeight / ppu * unit * std::abs(scale.y);
            if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
                continue;
            Vector2 at = camera->WorldToScreenPoint(t->position(), screen);
            // A negative scale mirrors the sprite as well, so together with flipX the two cancel
            // out.
            bool flipX = renderer->flipX != (scale.x < 0);
            bool flipY = renderer->flipY != (scale.y < 0);
            // The pivot is mirrored with the picture so the sprite turns over around it and stays
            // in place: a pivot of 0.25 becomes 0.75.
            float pivotX = flipX ? 1 - sprite.pivotX : sprite.pivotX;
            float pivotY = flipY ? 1 - sprite.pivotY : sprite.pivotY;
            // Screen y runs up and SDL's y runs down, so the top edge is measured from above. With
            // height 720, at.y 360, pivot 0.5 and h 72, the top is 720 - (360 - 36 + 72) = 324.
            SDL_FRect dst { at.x - pivotX * w, screen.y - (at.y - pivotY * h + h), w, h };
            SDL_Rect src { int(sprite.rectX), int(sprite.rectY), int(sprite.rectWidth), int(sprite.rectHeight) };
            Quaternion q = t->rotation();
            // The angle about the z axis: z and w both near 0.7071 give 2 * 45 = 90 degrees. It is
            // negated in the copy because SDL turns clockwise for positive angles.
            double degrees = 2 * std::atan2(double(q.z), double(q.w)) * 180.0 / 3.14159265358979;
            // SDL takes the rotation centre relative to dst and from its top, while the pivot
            // counts from the bottom.
            SDL_FPoint center { pivotX * w, (1 - pivotY) * h };
            Color c = renderer->color;
            SDL_SetTextureColorMod(tex, Channel(c.r), Channel(c.g), Channel(c.b));
            SDL_SetTextureAlphaMod(tex, Channel(c.a));
            int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
            SDL_RenderCopyExF(_renderer, tex, &src, &dst, -degrees, &center, SDL_RendererFlip(flip));
        }
    }
}

// Rebuilds the draw list and issues its commands in order, so later ones land on top. The list is
// kept after the frame for drawList().
void Renderer::DrawUI()
{
    Calls calls { _renderer, _recording };
    _drawList.Clear();
    UI::BuildUIDrawList(_drawList, { float(_width), float(_height) });
    float height = float(_height);
    // Tracks the clip SDL holds now, so runs of commands with the same clip issue it once. The
    // value in current counts only while this is true.
    bool clipping = false;
    SDL_Rect current {};
    for (auto const& command : _drawList.commands) {
        if (command.clipped) {
            // Flips the clip to SDL's y down: at height 720, a clip with y 100 and height 50
            // starts at 720 - 150 = 570.
            SDL_Rect clip { int(std::floor(command.clip.x)), int(std::floor(height - command.clip.yMax())), int(std::ceil(command.clip.width)),
                int(std::ceil(command.clip.height)) };
            if (!clipping || clip.x != current.x || clip.y != current.y || clip.w != current.w || clip.h != current.h) {
                calls.Clip(&clip);
                current = clip;
                clipping = true;
            }
        } else if (clipping) {
            calls.Clip(nullptr);
            clipping = false;
        }
        Rect r = command.rect;
        SDL_FRect dst { r.x, height - r.yMax(), r.width, r.height };
        uint8_t rgba[4] { Channel(command.color.r), Channel(command.color.g), Channel(command.color.b), Channel(command.color.a) };
        switch (command.kind) {
        case UI::DrawCommand::Kind::Fill:
            calls.Fill(dst, rgba);
            break;
        case UI::DrawCommand::Kind::Sprite: {
            auto* tex = SpriteTexture(*command.sprite);
            if (!tex)
                break;
            SDL_Rect src { int(std::lround(command.source.x)), int(std::lround(command.source.y)), int(std::lround(command.source.width)),
                int(std::lround(command.source.height)) };
            // A source thinner than half a pixel rounds to nothing and is skipped.
            if (src.w <= 0 || src.h <= 0)
                break;
            calls.Copy(tex, src, dst, rgba);
            break;
        }
        case UI::DrawCommand::Kind::Text: {
            if (!_fonts) {
                // The owner may not be a component, or may be null; the message then says "(text)"
                // in place of a path.
                auto* owner = dynamic_cast<Component const*>(command.owner);
                _caches->Report(command.owner, 2, "UI: " + (owner ? PathOf(owner->gameObject()) : std::string("(text)")) + ": Engine.UI.Text cannot be drawn: " + _fontError);
                break;
            }
            auto const& layout = *command.text;
            std::string error;
            // Checked before Slot, so a font that cannot be opened gets no glyph cache.
            if (!_fonts->Open(layout.font, &error)) {
                auto* owner = dynamic_cast<Component const*>(command.owner);
                _caches->Report(command.owner, 3, "UI: " + (owner ? PathOf(owner->gameObject()) : std::string("(text)")) + ": Engine.UI.Text cannot be drawn: " + error);
                break;
            }
            auto& slot = _caches->Slot(layout.font);
            float left = r.x;
            // Glyph offsets count from the text's top left corner with y down, so they are added
            // to this without another flip.
            float top = height - r.yMax();
            for (auto const& glyph : layout.glyphs) {
                auto it = slot.glyphs.find(glyph.codepoint);
                if (it == slot.glyphs.end()) {
                    Caches::Glyph made;
                    if (SDL_Surface* surface = _fonts->RenderGlyph(layout.font, glyph.codepoint)) {
                        made.texture = SDL_CreateTextureFromSurface(_renderer, surface);
                        made.width = surface->w;
                        made.height = surface->h;
                        SDL_FreeSurface(surface);
                        if (made.texture)
                            SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
                    }
                    // Stored even without a texture, so a glyph that fails is rendered once and
                    // then skipped by the check below.
                    it = slot.glyphs.emplace(glyph.codepoint, made).first;
                }
                auto const& g = it->second;
                if (!g.texture)
                    continue;
                // The colour comes from the layout's glyph instead of the command, so one text can
                // mix colours while sharing the cached textures.
                uint8_t color[4] { Channel(glyph.color.r), Channel(glyph.color.g), Channel(glyph.color.b), Channel(glyph.color.a) };
                SDL_Rect src { 0, 0, g.width, g.height };
                SDL_FRect at { left + glyph.x, top + glyph.y, float(g.width), float(g.height) };
                calls.Copy(g.texture, src, at, color);
            }
            break;
        }
        }
    }
    // Leaves no clip behind for whatever draws next with the same SDL renderer.
    if (clipping)
        calls.Clip(nullptr);
}

void Renderer::SetTitle(std::string const& title)
{
    if (_window)
        SDL_SetWindowTitle(_window, title.c_str());
}

void Renderer::Present()
{
    // An offscreen frame has nowhere to be shown; it is fetched with ReadPixels.
    if (_window)
        SDL_RenderPresent(_renderer);
}

Velmor::Result<Pixels> Renderer::ReadPixels()
{
    Pixels pixels;
    pixels.width = _width;
    pixels.height = _height;
    // Rows are packed without padding, matching the pitch of width * 4 below: 1280x720 takes
    // 3,686,400 bytes.
    pixels.rgba.resize(size_t(_width) * size_t(_height) * 4);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), _width * 4) != 0)
        return Velmor::Error { std::string("renderer: cannot read the frame: ") + SDL_GetError() };
    return pixels;
}

Velmor::Result<void> Renderer::SaveScreenshot(std::string const& path)
{
    // A failed read returns its error here, before the path is touched.
    auto pixels = TRY(ReadPixels());
    return WritePng(path, pixels);
}

}
