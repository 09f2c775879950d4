#pragma once

#include "platform/engine/ui/graphic.h"

#include <string>

namespace Engine {
class Sprite;
}

namespace Engine::UI {

// A sprite, or a plain rectangle of `color` without one. Filled images show the part
// `fillAmount` (0..1) of the rectangle from `fillOrigin` (0: left or bottom, 1: right or top):
// progress bars. Main thread.
class Image : public Graphic {
public:
    std::string_view TypeName() const override { return "Engine.UI.Image"; }

    enum class Type : int32_t { Simple = 0, Filled = 3 };
    enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1 };

    Ref<Sprite> sprite;
    // Where the sprite came from in a scene file: a bundle file name and the asset path in it.
    std::string spriteBundle;
    std::string spritePath;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;

    void Populate(DrawList& list, Rect screenRect, float scale) override;
};

}
