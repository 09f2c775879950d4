#include "game/random_color.h"

#include "platform/engine/random.h"

namespace Game {

void RandomColor::Awake()
{
    // Drawn in this order, so a seeded run tints alike.
    float r = Engine::Random::value();
    float g = Engine::Random::value();
    float b = Engine::Random::value();
    if (auto* renderer = _spriteRenderer.Get())
        renderer->color = { r, g, b, 1 };
}

}
