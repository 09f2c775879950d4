/*
 * Hands a fixed frame rate to the engine when the component awakes.
 */
#include "game/global/frame_target.h"

#include "platform/engine/application.h"

namespace Game::Global {

void FrameTarget::Awake()
{
    Engine::Application::SetTargetFrameRate(kFramesPerSecond);
}

}
