#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace Engine::UI {

class DrawList;

// Something a canvas draws and the pointer can hit (when raycastTarget is set). Main thread.
class Graphic : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.Graphic"; }

    Color color = Color::White();
    bool raycastTarget = true;

    // Adds this graphic's drawing for its rectangle on screen; `scale` is pixels per canvas unit.
    virtual void Populate(DrawList& list, Rect screenRect, float scale) = 0;

    // The tint a selectable puts over `color` (its transition colour), multiplied in.
    Color tint = Color::White();
    Color FinalColor() const { return { color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a }; }
};

}
