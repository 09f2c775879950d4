#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/script_component.h"

#include <string>
#include <vector>

namespace Game::Global {

// A table of named colours set in the scene; the newest one is Instance. Main thread.
class ColorPrefab final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Global.ColorPrefab"; }

    struct KColor {
        std::string key;
        Engine::Color color;
    };
    std::vector<KColor> values;

    static ColorPrefab* Instance();
    // The colour of the first entry named exactly `key`; opaque white when there is none.
    Engine::Color GetColor(std::string_view key) const;

    static void ResetStatics();
    void Awake() override;
};

}
