#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/render/sprite_renderer.h"

namespace Game {

// Tints its sprite renderer with a random opaque colour when created. Main thread.
class RandomColor final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.RandomColor"; }

    Engine::Ref<Engine::SpriteRenderer> _spriteRenderer;

    void Awake() override;
};

}
