#pragma once

#include "platform/engine/ui/text_layout.h"
#include "platform/core/result.h"

#include <memory>
#include <string>
#include <vector>

struct _TTF_Font;
struct SDL_Surface;

namespace Engine::Render {

// The fonts text is drawn with, through SDL2_ttf (FreeType): the default CJK font found at run
// time (VELMOR_FONT, else the Debian fonts-wqy-microhei or fonts-noto-cjk files) and any font file
// a text names. It measures glyphs for the UI layout. Main thread.
class FontLibrary final : public UI::FontMetrics {
public:
    // The files looked at for the default font, in order.
    static std::vector<std::string> DefaultFontPaths();
    // Fails, naming the Debian package to install, when none of `candidates` opens.
    static Velmor::Result<std::unique_ptr<FontLibrary>> Create(std::vector<std::string> candidates = DefaultFontPaths());
    ~FontLibrary() override;

    std::string const& defaultFontPath() const { return _defaultPath; }
    // The open font for a key, or null (the error says why; logged by the caller).
    _TTF_Font* Open(UI::FontKey const& key, std::string* error = nullptr);
    // The glyph drawn white on transparent, as tall as the font's line; null when the font does not open.
    SDL_Surface* RenderGlyph(UI::FontKey const& key, char32_t codepoint);

    float Advance(UI::FontKey const& font, char32_t codepoint) override;
    UI::LineMetrics Line(UI::FontKey const& font) override;

private:
    struct OpenFont;
    explicit FontLibrary(std::string defaultPath);
    OpenFont* Find(UI::FontKey const& key, std::string* error);

    std::string _defaultPath;
    std::vector<std::unique_ptr<OpenFont>> _fonts;
    OpenFont* _last = nullptr;
};

}
