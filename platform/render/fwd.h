/*
 * Declares engine and render types so headers can name them without full definitions.
 */
#pragma once

namespace Engine {
class SpriteRenderer;
class Camera;
}

namespace Engine::Render {
class Renderer;
class FontLibrary;
class SdlInput;
struct RecordedCall;
}
