#include "platform/engine/ui/canvas.h"

#include "platform/engine/objects/scene_object.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

float Canvas::ScaleFor(Vector2 screenSize) const
{
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || !std::isfinite(referenceResolution.x) || !std::isfinite(referenceResolution.y))
        return scaleFactor > 0 && std::isfinite(scaleFactor) ? scaleFactor : 1;
    // Blending logarithms lets opposite ratios cancel: width ratio 2 and height ratio 0.5 give 1
    // and -1, and a match of 0.5 gives 2^0 = 1, where a plain average would give 1.25.
    float logWidth = std::log2(screenSize.x / referenceResolution.x);
    float logHeight = std::log2(screenSize.y / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

bool Canvas::isRootCanvas() const
{
    for (auto* t = transform()->parent(); t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<Canvas>(); canvas && canvas->enabled())
            return false;
    return true;
}

Canvas* Canvas::sortingCanvas()
{
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<Canvas>(); canvas && canvas->enabled() && (canvas->overrideSorting || canvas->isRootCanvas()))
            return canvas;
    // Reached when no canvas from here up is enabled.
    return this;
}

}
