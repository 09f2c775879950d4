#pragma once

#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/text_layout.h"

#include <string>

namespace Engine::UI {

// A text in its rectangle: font (empty: the default CJK font; else a font file path), size in
// canvas units, colour, alignment, wrapping and rich-text colour tags. Layout is cached and redone
// only when something it depends on changed. Main thread.
class Text : public Graphic {
public:
    std::string_view TypeName() const override { return "Engine.UI.Text"; }

    std::string text;
    std::string font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool supportRichText = true;

    Text() { raycastTarget = false; }

    // Width and height the text needs on one line per line feed, in canvas units at `scale`
    // pixels per unit.
    float preferredWidth(float scale = 1) const;
    float preferredHeight(float scale = 1) const;
    // The settings of a layout of this text in a rectangle of `pixelSize` at `scale`.
    TextSettings SettingsFor(Vector2 pixelSize, float scale) const;

    void Populate(DrawList& list, Rect screenRect, float scale) override;
};

}
