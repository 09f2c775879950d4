/*
 * Turns the graphics of the canvases into a flat list of draw commands. BuildUIDrawList walks the
 * placed graphics, drops those with unusable rectangles, sets the clip and calls Populate on the
 * rest; images and texts then append their commands through Add, which stamps each with the
 * current clip. Text drawing and text measuring build their settings in the same SettingsFor, so a
 * preferred size matches what is drawn.
 */
#include "platform/engine/ui/draw_list.h"

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/ui_context.h"

#include <cmath>
#include <sstream>

namespace Engine::UI {

using Detail::Problem;
using Detail::ReportOnce;

// The reference points into the vector, so finish filling the command before the next Add, which
// may move the storage.
DrawCommand& DrawList::Add(DrawCommand::Kind kind, Object const* owner)
{
    auto& command = commands.emplace_back();
    command.kind = kind;
    command.owner = owner;
    command.clipped = _clipped;
    command.clip = _clip;
    return command;
}

void DrawList::Fill(Rect rect, Color color, Object const* owner)
{
    auto& command = Add(DrawCommand::Kind::Fill, owner);
    command.rect = rect;
    command.color = color;
}

void DrawList::DrawSprite(Sprite const& sprite, Rect source, Rect rect, Color color, Object const* owner)
{
    auto& command = Add(DrawCommand::Kind::Sprite, owner);
    command.sprite = &sprite;
    command.source = source;
    command.rect = rect;
    command.color = color;
}

void DrawList::DrawText(TextLayout const& layout, Rect rect, Object const* owner)
{
    auto& command = Add(DrawCommand::Kind::Text, owner);
    command.text = &layout;
    command.rect = rect;
}

namespace {

std::string Describe(Component const& component)
{
    return "UI: " + Detail::PathOf(component.gameObject()) + ": " + std::string(component.TypeName());
}

bool Finite(Rect r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height); }

}

void Image::Populate(DrawList& list, Rect r, float)
{
    // Stays at its default without a sprite; the fill arithmetic below may still change it, but a
    // plain Fill never uses it.
    Rect source;
    Sprite const* image = sprite.Get();
    if (!image && (!spritePath.empty()))
        return; // the missing sprite was reported when it failed to resolve
    if (image) {
        auto const& texture = image->texture;
        source = { image->rectX, image->rectY, image->rectWidth, image->rectHeight };
        // Four bytes are needed per pixel: a 64 x 32 texture must hold at least 8192. The casts
        // make the product a size_t before it can overflow an int.
        bool inside = Finite(source) && source.x >= 0 && source.y >= 0 && source.width > 0 && source.height > 0
            && source.xMax() <= float(texture.width) && source.yMax() <= float(texture.height)
            && texture.pixels.size() >= size_t(texture.width) * size_t(texture.height) * 4;
        if (!inside) {
            std::ostringstream message;
            message << Describe(*this) << ": sprite \"" << image->name << "\" rectangle (" << source.x << ", " << source.y << ", "
                    << source.width << " x " << source.height << ") is outside its " << texture.width << " x " << texture.height
                    << " texture; the image is not drawn";
            ReportOnce(this, Problem::BadSprite, message.str());
            return;
        }
    }
    if (type == Type::Filled) {
        // NaN would pass through clamp unchanged, so a non-finite amount is turned into 0 first,
        // which draws nothing.
        float fill = std::clamp(std::isfinite(fillAmount) ? fillAmount : 0.f, 0.f, 1.f);
        if (fill <= 0)
            return;
        if (fillMethod == FillMethod::Horizontal) {
            // Rectangle and source shrink together, so the image is cropped, not squeezed. At fill
            // 0.25 a 200 pixel width becomes 50, and origin 1 moves it right by 150 to keep the
            // right edge in place.
            float w = r.width * fill;
            float sw = source.width * fill;
            if (fillOrigin == 1) {
                r.x += r.width - w;
                source.x += source.width - sw;
            }
            r.width = w;
            source.width = sw;
        } else {
            // The same crop vertically. With origin 0 the bottom stays: a source 100 rows high at
            // fill 0.25 starts 75 rows further down. With origin 1 the top rows stay and the
            // rectangle moves up instead.
            float h = r.height * fill;
            float sh = source.height * fill;
            // Screen y goes up, texture rows go down.
            if (fillOrigin == 1)
                r.y += r.height - h;
            else
                source.y += source.height - sh;
            r.height = h;
            source.height = sh;
        }
    }
    Color c = FinalColor();
    if (image)
        list.DrawSprite(*image, source, r, c, this);
    else if (c.a > 0)
        list.Fill(r, c, this);
}

TextSettings Text::SettingsFor(Vector2 pixelSize, float scale) const
{
    TextSettings settings;
    settings.text = text;
    // The font size is in whole pixels and at least 1: 14 at scale 1.5 gives 21, and 14 at scale
    // 0.01 gives 1, not 0.
    settings.font = { font, std::max(1, int(std::lround(float(fontSize) * scale))), fontStyle };
    settings.color = FinalColor();
    settings.alignment = alignment;
    settings.horizontalOverflow = horizontalOverflow;
    settings.verticalOverflow = verticalOverflow;
    settings.lineSpacing = lineSpacing;
    settings.richText = supportRichText;
    settings.size = pixelSize;
    return settings;
}

float Text::preferredWidth(float scale) const
{
    // The huge box keeps the object's present size from influencing the result. Measuring happens
    // in pixels, and the division returns canvas units, so the scale must not be zero.
    auto settings = SettingsFor({ 1e9f, 1e9f }, scale);
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    return LayoutText(settings).width / scale;
}

float Text::preferredHeight(float scale) const
{
    auto settings = SettingsFor({ 1e9f, 1e9f }, scale);
    // Wrapping is off here too, so this is the height of the unwrapped text, whatever width the
    // rectangle has.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    return LayoutText(settings).height / scale;
}

void Text::Populate(DrawList& list, Rect r, float scale)
{
    if (text.empty())
        return;
    // Taken by reference from the cache because the command keeps only a pointer to the layout; a
    // local copy would be gone by the time it is drawn.
    auto const& layout = LayoutCache().Get(GetId(), SettingsFor({ r.width, r.height }, scale));
    list.DrawText(layout, r, this);
}

void BuildUIDrawList(DrawList& list, Vector2 screenSize)
{
    auto& driven = Detail::State().drivenRects;
    WalkGraphics(screenSize, [&](GraphicPlacement const& placed) {
        auto* graphic = placed.graphic;
        Rect r = placed.rect;
        // Has to precede the empty test: comparisons with NaN are false, so a NaN width would pass
        // as not empty.
        if (!Finite(r) || !std::isfinite(placed.scale)) {
            ReportOnce(graphic, Problem::EmptyRect, Describe(*graphic) + ": its rectangle is not a number (a NaN or infinite size, position or scale); it is not drawn");
            return;
        }
        if (r.width <= 0 || r.height <= 0) {
            // Being in drivenRects only silences the message; the empty graphic is skipped either
            // way.
            if (!driven.contains(graphic->gameObject()->transform()->GetId().Packed())) {
                std::ostringstream message;
                message << Describe(*graphic) << ": its rectangle is empty (" << r.width << " x " << r.height << " pixels); it is not drawn";
                ReportOnce(graphic, Problem::EmptyRect, message.str());
            }
            return;
        }
        list.SetClip(placed.clipped, placed.clip);
        graphic->Populate(list, r, placed.scale);
    });
    // The clip outlives the walk in the list, so it is reset to keep the last graphic's clip off
    // commands added afterwards.
    list.SetClip(false, {});
}

}
