#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"

#include <vector>

namespace Engine {
class Sprite;
}

namespace Engine::UI {

struct TextLayout;

// One thing to draw, in screen pixels (origin bottom-left, y up). The renderer turns these into
// its own calls; the pointers stay valid until the scene changes or the next layout of the text.
struct DrawCommand {
    enum class Kind { Fill, Sprite, Text };
    Kind kind = Kind::Fill;
    Rect rect; // Fill, Sprite: the destination; Text: the text's rectangle
    Color color = Color::White(); // fill colour or tint
    Sprite const* sprite = nullptr;
    Rect source; // Sprite: the pixels of the sprite's texture, origin top-left
    TextLayout const* text = nullptr;
    bool clipped = false;
    Rect clip;
    Object const* owner = nullptr; // the component that asked (for messages)
};

// The commands of one frame, back to front.
class DrawList {
public:
    std::vector<DrawCommand> commands;

    void Fill(Rect rect, Color color, Object const* owner);
    void DrawSprite(Sprite const& sprite, Rect source, Rect rect, Color color, Object const* owner);
    void DrawText(TextLayout const& layout, Rect rect, Object const* owner);

    // The clip every following command gets (set by the walk over the canvases).
    void SetClip(bool clipped, Rect clip)
    {
        _clipped = clipped;
        _clip = clip;
    }
    void Clear() { commands.clear(); }

private:
    DrawCommand& Add(DrawCommand::Kind kind, Object const* owner);
    bool _clipped = false;
    Rect _clip;
};

// The UI of the loaded scenes for a screen of this size, back to front: every active graphic of
// every active canvas. A graphic with an empty or non-finite rectangle, or a sprite outside its
// texture, draws nothing and is logged once, naming the object.
void BuildUIDrawList(DrawList& list, Vector2 screenSize);

}
