/*
 * Turns a string and its settings into placed, coloured glyphs. ParseRichText strips the tags and
 * gives each remaining character a colour; LayoutText measures the characters with the current
 * font metrics, breaks them into lines, drops lines that do not fit and aligns the rest.
 * TextLayoutCache keeps one result per owner and repeats the work when the settings differ. The
 * metrics and the cache live in the shared state, so replacing the metrics also empties the cache.
 */
#include "platform/engine/ui/text_layout.h"

#include "platform/core/hex_digit.h"
#include "platform/core/utf8.h"
#include "platform/engine/ui/ui_context.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Engine::UI {

namespace {

// Advance half the size for ASCII, the full size otherwise: layout stays defined without fonts.
class StandInMetrics final : public FontMetrics {
public:
    float Advance(FontKey const& font, char32_t codepoint) override
    {
        return codepoint < 0x80 ? float(font.pixelSize) * 0.5f : float(font.pixelSize);
    }
    LineMetrics Line(FontKey const& font) override
    {
        float size = float(font.pixelSize);
        return { size * 0.8f, size * 0.2f, size * 1.2f };
    }
};

struct NamedColor {
    std::string_view name;
    Color color;
};
constexpr std::array kNamedColors {
    NamedColor { "black", { 0, 0, 0, 1 } },
    NamedColor { "white", { 1, 1, 1, 1 } },
    NamedColor { "red", { 1, 0, 0, 1 } },
    NamedColor { "green", { 0, 0.5f, 0, 1 } },
    NamedColor { "lime", { 0, 1, 0, 1 } },
    NamedColor { "blue", { 0, 0, 1, 1 } },
    NamedColor { "yellow", { 1, 1, 0, 1 } },
    NamedColor { "cyan", { 0, 1, 1, 1 } },
    NamedColor { "magenta", { 1, 0, 1, 1 } },
    NamedColor { "grey", { 0.5f, 0.5f, 0.5f, 1 } },
    NamedColor { "gray", { 0.5f, 0.5f, 0.5f, 1 } },
    NamedColor { "orange", { 1, 0.65f, 0, 1 } },
    NamedColor { "purple", { 0.5f, 0, 0.5f, 1 } },
    NamedColor { "brown", { 0.65f, 0.16f, 0.16f, 1 } },
};

bool ParseColor(std::u32string_view value, Color& out)
{
    if (!value.empty() && value[0] == '#') {
        value.remove_prefix(1);
        // Six digits are RGB with an alpha of 1, eight are RGBA. "#ff8000" gives 1, 128 / 255 =
        // 0.502 and 0. On failure out is left untouched.
        if (value.size() != 6 && value.size() != 8)
            return false;
        float channels[4] { 1, 1, 1, 1 };
        for (size_t i = 0; i < value.size(); i += 2) {
            int hi = Velmor::HexDigitValue(value[i]), lo = Velmor::HexDigitValue(value[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            channels[i / 2] = float(hi * 16 + lo) / 255.f;
        }
        out = { channels[0], channels[1], channels[2], channels[3] };
        return true;
    }
    std::string name;
    // Names match without regard to case. A character outside ASCII becomes '?', which occurs in
    // none of the names.
    for (char32_t c : value)
        name += char(c < 0x80 ? std::tolower(int(c)) : '?');
    for (auto& named : kNamedColors)
        if (named.name == name) {
            out = named.color;
            return true;
        }
    return false;
}

Color Multiply(Color a, Color b) { return { a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a }; }

// LayoutText may break a line on either side of these characters, with no space needed. Besides
// ideographs the ranges take in kana, Hangul syllables and fullwidth forms.
bool IsCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

}

void SetFontMetrics(FontMetrics* metrics)
{
    Detail::State().metrics = metrics;
    // Cached layouts hold positions measured with the old metrics, and the settings they are
    // compared by would not reveal the change.
    Detail::State().layouts.Clear();
}

FontMetrics& CurrentFontMetrics()
{
    static StandInMetrics standIn;
    auto* metrics = Detail::State().metrics;
    return metrics ? *metrics : standIn;
}

std::u32string DecodeUtf8(std::string_view s)
{
    return Velmor::Utf8ToUtf32(s);
}

StyledText ParseRichText(std::string_view utf8, Color baseColor, bool richText)
{
    std::u32string all = DecodeUtf8(utf8);
    StyledText styled;
    styled.text.reserve(all.size());
    styled.colors.reserve(all.size());
    // The base colour stays at the bottom: a closing tag pops only while something lies above it,
    // so back() is valid throughout.
    std::vector<Color> stack { baseColor };
    size_t i = 0;
    while (i < all.size()) {
        if (richText && all[i] == '<') {
            size_t close = all.find('>', i);
            if (close != std::u32string::npos) {
                std::u32string_view tag(all.data() + i + 1, close - i - 1);
                bool known = true;
                Color color;
                // A tag replaces the colour but keeps the base's fading: red inside a base with
                // alpha 0.5 becomes (1, 0, 0, 0.5). Nested tags do not mix with the colour around
                // them.
                if (tag.starts_with(U"color=") && ParseColor(tag.substr(6), color))
                    stack.push_back(Multiply(color, Color { 1, 1, 1, baseColor.a }));
                else if (tag == U"/color" && stack.size() > 1)
                    stack.pop_back();
                else if (tag == U"b" || tag == U"/b" || tag == U"i" || tag == U"/i" || tag == U"/size")
                    ;
                else if (tag.starts_with(U"size=") && tag.size() > 5 && std::all_of(tag.begin() + 5, tag.end(), [](char32_t c) { return c >= '0' && c <= '9'; }))
                    ;
                else
                    known = false;
                // A recognised tag is skipped whole; bold, italic and size tags leave no other
                // trace. Anything else, such as a closing colour tag with nothing open, stays as
                // text. Then only the '<' is taken, so a real tag further on is still found: in
                // "a<b<color=red>" the colour applies.
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        styled.text += all[i];
        styled.colors.push_back(stack.back());
        ++i;
    }
    return styled;
}

TextLayout LayoutText(TextSettings const& settings)
{
    auto& metrics = CurrentFontMetrics();
    TextLayout layout;
    layout.font = settings.font;
    StyledText styled = ParseRichText(settings.text, settings.color, settings.richText);
    LineMetrics line = metrics.Line(settings.font);
    float lineHeight = line.lineSkip * settings.lineSpacing;
    bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    float maxWidth = settings.size.x;

    struct Line {
        size_t begin, end; // into the glyph list
        float width;
    };
    std::vector<Line> lines;
    std::vector<PlacedGlyph> glyphs;
    glyphs.reserve(styled.text.size());
    // Runs parallel to glyphs, one advance for each, so a line can be measured again after its
    // break moves.
    std::vector<float> advances;
    advances.reserve(styled.text.size());

    size_t lineStart = 0;
    float pen = 0;
    // The last place the line may break: glyph index after which it breaks, and the pen there.
    size_t breakAt = size_t(-1);
    auto finishLine = [&](size_t end, float width) { lines.push_back({ lineStart, end, width }); };

    for (size_t i = 0; i < styled.text.size(); ++i) {
        char32_t c = styled.text[i];
        if (c == '\n') {
            finishLine(glyphs.size(), pen);
            lineStart = glyphs.size();
            pen = 0;
            breakAt = size_t(-1);
            continue;
        }
        if (c == '\r')
            continue;
        float advance = metrics.Advance(settings.font, c);
        // The small tolerance keeps rounding errors from wrapping text that just fits. A line
        // needs at least one glyph before it may wrap, so a character wider than the rectangle
        // still gets placed.
        if (wrap && pen + advance > maxWidth + 0.01f && glyphs.size() > lineStart) {
            if (c == ' ') {
                // Spaces at a break vanish.
                finishLine(glyphs.size(), pen);
                lineStart = glyphs.size();
                pen = 0;
                breakAt = size_t(-1);
                continue;
            }
            // Before a CJK character any place breaks; else at the last space, or mid-word when
            // the word alone is too wide.
            size_t cut = (IsCjk(c) || breakAt == size_t(-1) || breakAt <= lineStart) ? glyphs.size() : breakAt;
            // With advances of 5 and a width of 30, "hello world" overflows at 'w', where the pen
            // is 30. The cut is 6, just after the space, and the width is 30 less the trailing
            // space, 25.
            float width = 0;
            for (size_t g = lineStart; g < cut; ++g)
                width += advances[g];
            // Trailing spaces do not count for alignment.
            for (size_t g = cut; g > lineStart && glyphs[g - 1].codepoint == ' '; --g)
                width -= advances[g - 1];
            finishLine(cut, width);
            lineStart = cut;
            pen = 0;
            // Glyphs after the cut were placed for the old line, so they move to the start of the
            // new one before the current character follows them.
            for (size_t g = cut; g < glyphs.size(); ++g) {
                glyphs[g].x = pen;
                pen += advances[g];
            }
            breakAt = size_t(-1);
        }
        // Colours are looked up by the text index i and not by the glyph index, because line feeds
        // and carriage returns produce no glyph.
        glyphs.push_back({ c, pen, 0, styled.colors[i] });
        advances.push_back(advance);
        pen += advance;
        // The break lies after this glyph, so a space stays at the end of its line. The second
        // case lets a line end between a Latin word and a CJK character that follows it.
        if (c == ' ' || IsCjk(c))
            breakAt = glyphs.size();
        else if (i + 1 < styled.text.size() && IsCjk(styled.text[i + 1]))
            breakAt = glyphs.size();
    }
    // Runs for empty text too, so there is at least one line, and a trailing line feed adds an
    // empty one.
    finishLine(glyphs.size(), pen);

    size_t shown = lines.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        shown = 0;
        // A line is shown when half of it fits. With a line skip of 12, spacing 1 and a height of
        // 30, the tests are 6, 18, 30 and 42, so three lines show. A height of 5 shows none.
        while (shown < lines.size() && float(shown) * lineHeight + line.lineSkip * 0.5f <= settings.size.y + 0.01f)
            ++shown;
    }
    // The alignment is read as a grid of three columns by three rows: 5 gives column 2 and row 1,
    // right and middle.
    int column = int(settings.alignment) % 3;
    int row = int(settings.alignment) / 3;
    // Spacing counts between lines but not after the last. Three lines with skip 12 and spacing
    // 1.5 take 2 * 18 + 12 = 48, and centred in a height of 100 they start at 26, measured down
    // from the top.
    float totalHeight = shown ? float(shown - 1) * lineHeight + line.lineSkip : 0;
    float top = row == 0 ? 0 : row == 1 ? (settings.size.y - totalHeight) / 2 : settings.size.y - totalHeight;
    for (size_t l = 0; l < shown; ++l) {
        auto& ln = lines[l];
        float x0 = column == 0 ? 0 : column == 1 ? (maxWidth - ln.width) / 2 : maxWidth - ln.width;
        float y = top + float(l) * lineHeight;
        for (size_t g = ln.begin; g < ln.end; ++g) {
            auto glyph = glyphs[g];
            // Rounding comes after alignment, so glyphs land on whole pixels while the line widths
            // stay exact. Spaces are left out of the result, but their advance is already in the
            // positions of the glyphs after them.
            glyph.x = std::round(x0 + glyph.x);
            glyph.y = std::round(y);
            if (glyph.codepoint != ' ')
                layout.glyphs.push_back(glyph);
        }
        layout.lineWidths.push_back(ln.width);
        layout.width = std::max(layout.width, ln.width);
    }
    layout.height = totalHeight;
    return layout;
}

TextLayout const& TextLayoutCache::Get(ObjectId owner, TextSettings const& settings)
{
    auto key = owner.Packed();
    auto it = _entries.find(key);
    if (it != _entries.end() && it->second.settings == settings)
        return it->second.layout;
    // Entries of destroyed objects are swept only when a new owner arrives at a full threshold.
    // Doubling what remains keeps sweeps rare: 3000 survivors put the next one at 6000 entries.
    if (it == _entries.end() && _entries.size() >= _sweepAt) {
        std::erase_if(_entries, [](auto const& entry) { return !Object::Find(ObjectId::FromPacked(entry.first)); });
        _sweepAt = std::max<size_t>(1024, _entries.size() * 2);
    }
    ++_computed;
    auto& entry = _entries[key];
    entry.settings = settings;
    entry.layout = LayoutText(settings);
    // The reference points into the cache. A later call for the same owner with other settings
    // overwrites the layout, and SetFontMetrics discards it.
    return entry.layout;
}

TextLayoutCache& LayoutCache()
{
    return Detail::State().layouts;
}

}
