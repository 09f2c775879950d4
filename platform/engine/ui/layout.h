#pragma once

#include "platform/engine/math_types.h"

#include <functional>
#include <optional>
#include <vector>

namespace Engine {
class RectTransform;
class SceneObject;
}

namespace Engine::UI {

class Canvas;
class Graphic;

// Where a rectangle is on the screen: pixels, origin bottom-left, y up. Its anchors span a part
// of the parent's rectangle, sizeDelta adds to that, anchoredPosition moves the pivot from the
// anchors' reference point, localScale scales about the pivot (rotation is not applied). A root
// canvas covers the screen. None when the object is not under an active canvas.
std::optional<Rect> ScreenRectOf(RectTransform const& rect, Vector2 screenSize);
std::optional<Rect> ScreenRectOf(SceneObject const& object, Vector2 screenSize);
// Pixels per canvas unit for the object (the canvas scale times the parents' scales).
float ScaleOf(SceneObject const& object, Vector2 screenSize);

// A graphic as the walk over the canvases meets it.
struct GraphicPlacement {
    Graphic* graphic = nullptr;
    Rect rect;
    float scale = 1;
    bool clipped = false;
    Rect clip;
};

// Every active, enabled graphic of the active canvases in draw order (back to front).
void WalkGraphics(Vector2 screenSize, std::function<void(GraphicPlacement const&)> const& visit);

}
