#pragma once

#include "platform/engine/ui/toolkit.h"

#include <string>

namespace Tools {

// Sprites that scene files name by bundle file and asset path, from the bundle files of a package
// directory (each bundle loads once); an error for every sprite when no directory is given. For the
// commands that open scene files without the content runtime (render, exec). Main thread.
Engine::UI::SpriteResolver PackageSprites(std::string directory);

}
