/*
 * Opens fonts on demand and answers drawing and measuring requests from one cache. Create picks
 * the first default candidate that opens; after that, drawing, advances and line metrics all go
 * through Find, which opens a key's font once and keeps the outcome, failure included, until the
 * library is destroyed. A key whose font fails still gets estimated metrics, so layout can go on
 * without it.
 */
#include "platform/render/font_library.h"

#include <filesystem>
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace Engine::Render {

// One cache entry per key. A null font marks a failed open, with the reason in error. It owns the
// font handle, and advances belong to this key alone, so sizes and styles do not mix.
struct FontLibrary::OpenFont {
    UI::FontKey key;
    TTF_Font* font = nullptr;
    std::string error;
    UI::LineMetrics line;
    std::unordered_map<char32_t, float> advances;
    ~OpenFont()
    {
        if (font)
            TTF_CloseFont(font);
    }
};

std::vector<std::string> FontLibrary::DefaultFontPaths()
{
    std::vector<std::string> paths;
    // A variable that is set but empty counts as unset.
    if (char const* own = std::getenv("VELMOR_FONT"); own && *own)
        paths.emplace_back(own);
    paths.emplace_back("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    paths.emplace_back("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    paths.emplace_back("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    return paths;
}

namespace {
// Only regular files are opened: reading a FIFO named as a font would block the frame for good.
bool IsFontFile(std::string const& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}
}

Velmor::Result<std::unique_ptr<FontLibrary>> FontLibrary::Create(std::vector<std::string> candidates)
{
    if (!TTF_WasInit() && TTF_Init() != 0)
        return Velmor::Error { std::string("fonts: SDL2_ttf does not start: ") + TTF_GetError() };
    std::string looked;
    for (auto& path : candidates) {
        // Opened at an arbitrary size only to prove that the file loads; Find opens it again at
        // the sizes asked for.
        if (TTF_Font* probe = IsFontFile(path) ? TTF_OpenFont(path.c_str(), 12) : nullptr) {
            TTF_CloseFont(probe);
            return std::unique_ptr<FontLibrary>(new FontLibrary(path));
        }
        looked += (looked.empty() ? "" : ", ") + path;
    }
    return Velmor::Error { "fonts: no CJK font found (looked for " + looked + "): install the Debian package fonts-wqy-microhei" };
}

FontLibrary::FontLibrary(std::string defaultPath)
    : _defaultPath(std::move(defaultPath))
{
}

FontLibrary::~FontLibrary()
{
    // Closes the fonts through OpenFont's destructor, which needs SDL2_ttf still running, so this
    // must come before any TTF_Quit.
    _fonts.clear();
}

// Never returns null: callers check the entry's font instead. `error` is written only on failure,
// also when the failure comes from the cache. The last entry is tried first, then a linear search.
FontLibrary::OpenFont* FontLibrary::Find(UI::FontKey const& key, std::string* error)
{
    if (_last && _last->key == key) {
        if (error && !_last->font)
            *error = _last->error;
        return _last;
    }
    for (auto& f : _fonts)
        if (f->key == key) {
            _last = f.get();
            if (error && !f->font)
                *error = f->error;
            return f.get();
        }
    auto open = std::make_unique<OpenFont>();
    open->key = key;
    std::string const& path = key.font.empty() ? _defaultPath : key.font;
    // The clamp affects only the opened size: a key of 0 opens at 1 pixel but is still cached
    // under 0.
    open->font = IsFontFile(path) ? TTF_OpenFont(path.c_str(), std::clamp(key.pixelSize, 1, 1000)) : nullptr;
    if (open->font) {
        int style = TTF_STYLE_NORMAL;
        if (key.style == UI::FontStyle::Bold || key.style == UI::FontStyle::BoldAndItalic)
            style |= TTF_STYLE_BOLD;
        if (key.style == UI::FontStyle::Italic || key.style == UI::FontStyle::BoldAndItalic)
            style |= TTF_STYLE_ITALIC;
        TTF_SetFontStyle(open->font, style);
        TTF_SetFontHinting(open->font, TTF_HINTING_NORMAL);
        // SDL2_ttf reports the descent as a negative number below the baseline; it is stored
        // positive.
        open->line = { float(TTF_FontAscent(open->font)), float(-TTF_FontDescent(open->font)), float(TTF_FontLineSkip(open->font)) };
    } else {
        open->error = "cannot open the font \"" + path + "\": " + (IsFontFile(path) ? std::string(TTF_GetError()) : std::string("not a regular file"));
        float size = float(key.pixelSize);
        // Estimates from the size alone: 20 pixels gives 16, 4 and 24.
        open->line = { size * 0.8f, size * 0.2f, size * 1.2f };
        if (error)
            *error = open->error;
    }
    _fonts.push_back(std::move(open));
    // `open` was moved from, so the pointer is taken from the vector. It stays good as the vector
    // grows, because the entries live on the heap.
    _last = _fonts.back().get();
    return _last;
}

TTF_Font* FontLibrary::Open(UI::FontKey const& key, std::string* error)
{
    return Find(key, error)->font;
}

// The caller owns the returned surface and must free it.
SDL_Surface* FontLibrary::RenderGlyph(UI::FontKey const& key, char32_t codepoint)
{
    auto* font = Open(key);
    if (!font)
        return nullptr;
    // U+FFFD replaces a glyph the font lacks; Advance makes the same swap, so measured and drawn
    // widths agree.
    if (!TTF_GlyphIsProvided32(font, codepoint))
        codepoint = 0xFFFD;
    return TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color { 255, 255, 255, 255 });
}

float FontLibrary::Advance(UI::FontKey const& key, char32_t codepoint)
{
    auto* f = Find(key, nullptr);
    // Half width for ASCII, full width for the rest: at 20 pixels, 10 for 'A' and 20 for a Chinese
    // character.
    if (!f->font)
        return codepoint < 0x80 ? float(key.pixelSize) * 0.5f : float(key.pixelSize);
    auto it = f->advances.find(codepoint);
    if (it != f->advances.end())
        return it->second;
    int advance = 0;
    char32_t shown = TTF_GlyphIsProvided32(f->font, codepoint) ? codepoint : 0xFFFD;
    if (TTF_GlyphMetrics32(f->font, shown, nullptr, nullptr, nullptr, nullptr, &advance) != 0)
        advance = 0;
    // A failed measurement is cached too, as 0.
    f->advances.emplace(codepoint, float(advance));
    return float(advance);
}

UI::LineMetrics FontLibrary::Line(UI::FontKey const& key)
{
    return Find(key, nullptr)->line;
}

}
