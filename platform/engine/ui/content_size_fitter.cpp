/*
 * Fits a rectangle to the text beside it: each axis that is not Unconstrained takes the text's
 * preferred size, measured at the canvas scale.
 */
#include "platform/engine/ui/content_size_fitter.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/text.h"

#include <cmath>

namespace Engine::UI {

void ContentSizeFitter::SetLayout()
{
    auto* rt = gameObject()->rectTransform();
    auto* text = GetComponent<Text>();
    if (!rt || !text)
        return;
    // The text is measured at the pixel size it is drawn with.
    float scale = ScaleOf(*gameObject(), { float(Screen::width()), float(Screen::height()) });
    // Written as a negation so that NaN is caught too; the preferred sizes are divided by this
    // scale, so zero must not get through.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    if (horizontalFit != FitMode::Unconstrained)
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, text->preferredWidth(scale));
    if (verticalFit != FitMode::Unconstrained)
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, text->preferredHeight(scale));
}

}
