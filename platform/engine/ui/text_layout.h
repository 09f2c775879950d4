#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::UI {

enum class TextAnchor : int32_t { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };

// One font at one pixel size. An empty `font` is the default CJK font.
struct FontKey {
    std::string font;
    int pixelSize = 14;
    FontStyle style = FontStyle::Normal;
    friend bool operator==(FontKey const&, FontKey const&) = default;
};

struct LineMetrics {
    float ascent = 0; // pixels above the baseline
    float descent = 0; // pixels below it (positive)
    float lineSkip = 0; // baseline to baseline
};

// Glyph measurements for layout. The renderer installs the one of its font library; until then a
// fixed stand-in (advance half the size for ASCII, the full size otherwise) keeps layout defined.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float Advance(FontKey const& font, char32_t codepoint) = 0;
    virtual LineMetrics Line(FontKey const& font) = 0;
};
// Installs the metrics (null: the stand-in). The object must outlive its use. Clears cached layouts.
void SetFontMetrics(FontMetrics* metrics);
FontMetrics& CurrentFontMetrics();

struct PlacedGlyph {
    char32_t codepoint = 0;
    float x = 0; // pen position, pixels right of the rectangle's left edge
    float y = 0; // the line's top, pixels below the rectangle's top edge
    Color color;
};

// Where each glyph of a text goes inside its rectangle.
struct TextLayout {
    FontKey font;
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;
    float width = 0; // widest line
    float height = 0; // all lines
};

// What a layout depends on; equal settings give the same layout.
struct TextSettings {
    std::string text;
    FontKey font;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool richText = true;
    Vector2 size; // the rectangle in pixels
    friend bool operator==(TextSettings const&, TextSettings const&) = default;
};

// The characters of a text with their colours: rich-text colour tags (<color=#rrggbb>,
// <color=#rrggbbaa>, <color=red> and the other usual names, closed by </color>, nested) set the
// colour, <b>, <i> and <size=N> tags are accepted and dropped; anything else is shown as it is.
// Invalid UTF-8 shows as U+FFFD.
struct StyledText {
    std::u32string text;
    std::vector<Color> colors;
};
StyledText ParseRichText(std::string_view utf8, Color baseColor, bool richText);
std::u32string DecodeUtf8(std::string_view utf8);

// Lines break at line feeds, and with wrapping before a word that would pass the right edge
// (after spaces; between any two CJK characters). Lines beyond the rectangle are cut with
// Truncate (a line is kept when its top half fits).
TextLayout LayoutText(TextSettings const& settings);

// Layouts by text component, redone only when its settings changed. Main thread.
class TextLayoutCache {
public:
    TextLayout const& Get(ObjectId owner, TextSettings const& settings);
    // Layouts computed since the cache was made (tests, benchmarks).
    uint64_t layoutsComputed() const { return _computed; }
    void Clear() { _entries.clear(); }

private:
    struct Entry {
        TextSettings settings;
        TextLayout layout;
    };
    std::unordered_map<uint64_t, Entry> _entries;
    uint64_t _computed = 0;
    size_t _sweepAt = 1024;
};
TextLayoutCache& LayoutCache();

}
