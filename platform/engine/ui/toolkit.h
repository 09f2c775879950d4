#pragma once

#include "platform/core/result.h"

#include <functional>
#include <string>

namespace Engine {
class Sprite;
}

namespace Engine::UI {

// Finds the sprite a scene file names by bundle file and asset path; the host that opens scenes
// installs it (velmor render loads the bundle from its package directory).
using SpriteResolver = std::function<Velmor::Result<Sprite*>(std::string const& bundle, std::string const& path)>;

// The UI toolkit's process-wide parts. Main thread.
class Toolkit {
public:
    // Registers the UI component types with the component registry ("Engine.UI.Canvas", ...);
    // safe to call again.
    static void RegisterComponents();
    // Forgets input, sources, cached layouts, the screen size and the problems already logged
    // (tests, between runs; Runtime::Reset does not reach the toolkit).
    static void Reset();
    // Installs the sprite resolver (empty: sprites named in scene files cannot be found, logged).
    static void SetSpriteResolver(SpriteResolver resolver);
    // The sprite a scene file names, through the resolver.
    static Velmor::Result<Sprite*> ResolveSprite(std::string const& bundle, std::string const& path);
};

}
