/*
 * Computes where rect transforms land on the screen, in pixels, and lists graphics in draw order.
 * Place answers for one object: it climbs to the root canvas and applies Child at each level on
 * the way back. WalkGraphics goes downwards instead, sorting the canvases into layers and letting
 * Walker carry rectangle, scale and clip through each subtree. Both rely on Child, so a single
 * query and the walk give an object the same rectangle.
 */
#include "platform/engine/ui/layout.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"

#include <algorithm>

namespace Engine::UI {

namespace {

struct Placed {
    Rect rect;
    float scale = 1;
};

// With an 800x600 parent at scale 2, anchors and pivot at 0.5, sizeDelta 100x50 and
// anchoredPosition (10, 0), the size is 200x100, the pivot lands at (420, 300) and the rectangle
// starts at (320, 250).
Placed Child(Placed const& parent, RectTransform const& rt)
{
    float s = parent.scale;
    Rect const& p = parent.rect;
    float w = (rt.anchorMax.x - rt.anchorMin.x) * p.width + rt.sizeDelta.x * s;
    float h = (rt.anchorMax.y - rt.anchorMin.y) * p.height + rt.sizeDelta.y * s;
    float refX = p.x + p.width * (rt.anchorMin.x + (rt.anchorMax.x - rt.anchorMin.x) * rt.pivot.x);
    float refY = p.y + p.height * (rt.anchorMin.y + (rt.anchorMax.y - rt.anchorMin.y) * rt.pivot.y);
    float px = refX + rt.anchoredPosition.x * s;
    float py = refY + rt.anchoredPosition.y * s;
    // Applied after the pivot point is fixed, so the rectangle grows or shrinks around its pivot.
    w *= rt.localScale.x;
    h *= rt.localScale.y;
    return { { px - rt.pivot.x * w, py - rt.pivot.y * h, w, h }, s * rt.localScale.x };
}

Canvas* RootCanvasOn(SceneObject const& object)
{
    auto* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->enabled() && canvas->isRootCanvas() ? canvas : nullptr;
}

// Recursion ends at the nearest enabled root canvas, which fills the screen. An ancestor without a
// RectTransform or a parent before that point leaves the object without a place.
std::optional<Placed> Place(SceneObject const& object, Vector2 screen)
{
    if (auto* canvas = RootCanvasOn(object))
        return Placed { { 0, 0, screen.x, screen.y }, canvas->ScaleFor(screen) };
    auto* rt = object.rectTransform();
    auto* parent = object.transform()->parent();
    if (!rt || !parent)
        return std::nullopt;
    auto up = Place(*parent->gameObject(), screen);
    if (!up)
        return std::nullopt;
    return Child(*up, *rt);
}

Rect Intersect(Rect a, Rect b)
{
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet give zero width or height, never a negative size: spans 0..10
    // and 20..30 give x0 = 20 and width 0.
    return { x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0) };
}

struct Walker {
    std::function<void(GraphicPlacement const&)> const& visit;

    // Draws the object's own graphics before its children, so children and later siblings come out
    // on top. The clip is passed by value, so a mask affects its own object and subtree but not
    // its siblings.
    void Visit(SceneObject& object, Placed const& placed, bool clipped, Rect clip)
    {
        if (auto* mask = object.GetComponent<RectMask2D>(); mask && mask->enabled()) {
            clip = clipped ? Intersect(clip, placed.rect) : placed.rect;
            clipped = true;
        }
        for (auto* graphic : object.GetComponents<Graphic>())
            if (graphic->enabled())
                visit({ graphic, placed.rect, placed.scale, clipped, clip });
        auto* transform = object.transform();
        int count = transform->childCount();
        for (int i = 0; i < count; ++i) {
            auto* child = transform->GetChild(i)->gameObject();
            if (!child->activeSelf())
                continue;
            auto* rt = child->rectTransform();
            // A child without a RectTransform cannot be placed, so its whole subtree is left out.
            if (!rt)
                continue;
            if (auto* canvas = child->GetComponent<Canvas>(); canvas && canvas->enabled() && canvas->overrideSorting)
                continue; // drawn as a layer of its own
            Visit(*child, Child(placed, *rt), clipped, clip);
        }
    }
};

}

std::optional<Rect> ScreenRectOf(RectTransform const& rect, Vector2 screenSize)
{
    return ScreenRectOf(*rect.gameObject(), screenSize);
}

std::optional<Rect> ScreenRectOf(SceneObject const& object, Vector2 screenSize)
{
    auto placed = Place(object, screenSize);
    if (!placed)
        return std::nullopt;
    return placed->rect;
}

float ScaleOf(SceneObject const& object, Vector2 screenSize)
{
    auto placed = Place(object, screenSize);
    // An object that has no place also gives 1, so only ScreenRectOf can tell the two cases apart.
    return placed ? placed->scale : 1.f;
}

void WalkGraphics(Vector2 screenSize, std::function<void(GraphicPlacement const&)> const& visit)
{
    struct Layer {
        Canvas* canvas;
        Placed placed;
        bool clipped;
        Rect clip;
    };
    std::vector<Layer> layers;
    for (auto* canvas : Object::FindObjectsOfType<Canvas>()) {
        if (!canvas->enabled())
            continue;
        if (canvas->isRootCanvas()) {
            // A root canvas starts unclipped and covers the whole screen.
            layers.push_back({ canvas, { { 0, 0, screenSize.x, screenSize.y }, canvas->ScaleFor(screenSize) }, false, {} });
        } else if (canvas->overrideSorting) {
            if (auto placed = Place(*canvas->gameObject(), screenSize)) {
                // Masks above a nested canvas still clip it.
                bool clipped = false;
                Rect clip;
                // Starts at the parent because Walker applies a mask on the canvas object itself.
                // Nested masks narrow the clip step by step.
                for (auto* t = canvas->transform()->parent(); t; t = t->parent()) {
                    auto* mask = t->gameObject()->GetComponent<RectMask2D>();
                    if (mask && mask->enabled())
                        if (auto r = ScreenRectOf(*t->gameObject(), screenSize)) {
                            clip = clipped ? Intersect(clip, *r) : *r;
                            clipped = true;
                        }
                }
                layers.push_back({ canvas, *placed, clipped, clip });
            }
        }
    }
    // Stable, so canvases with equal sortingOrder keep the order in which they were found.
    std::stable_sort(layers.begin(), layers.end(), [](Layer const& a, Layer const& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });
    Walker walker { visit };
    for (auto& layer : layers)
        walker.Visit(*layer.canvas->gameObject(), layer.placed, layer.clipped, layer.clip);
}

}
