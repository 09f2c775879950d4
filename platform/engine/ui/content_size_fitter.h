#pragma once

#include "platform/engine/ui/ui_behaviour.h"

namespace Engine::UI {

// Sizes its rectangle to the text on the same object (its preferred width and/or height), after
// the frame's updates and before it is drawn, so end-of-frame routines see the laid-out size.
class ContentSizeFitter : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.ContentSizeFitter"; }

    enum class FitMode : int32_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 }; // MinSize acts as PreferredSize
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the fit now (LateUpdate does it every frame).
    void SetLayout();
    void LateUpdate() override { SetLayout(); }
};

}
