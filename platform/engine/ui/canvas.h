#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace Engine::UI {

// The root of a screen-space UI: its rectangle is the whole screen, divided by the scale factor.
// With a reference resolution the scale follows the screen (the logarithmic blend of the width
// and height ratios by matchWidthOrHeight, 0 width .. 1 height); without one it is scaleFactor.
// A canvas inside another canvas draws with it, unless overrideSorting gives it a place of its
// own among the root canvases by sortingOrder. Canvases draw in ascending sortingOrder, equal
// orders in hierarchy order; later draws on top and is hit first. Main thread.
class Canvas : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.Canvas"; }

    Vector2 referenceResolution; // zero: constant pixel size
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;
    int sortingOrder = 0;
    bool overrideSorting = false;

    // Pixels per canvas unit on a screen of this size.
    float ScaleFor(Vector2 screenSize) const;
    // No enabled canvas above it.
    bool isRootCanvas() const;
    // The root canvas, or the nearest nested canvas that overrides sorting: what this draws with.
    Canvas* sortingCanvas();
};

// Clips the graphics of its object and of its children to its rectangle, for drawing and for
// hits (a scroll view's viewport).
class RectMask2D : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.RectMask2D"; }
};

}
