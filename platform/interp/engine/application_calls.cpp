// Internal calls of Engine.dll's Application, forwarding to Engine::Application.

#include "platform/engine/application.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/internal_calls.h"

namespace Interp {

namespace {

int32_t GetTargetFrameRate()
{
    return Engine::Application::targetFrameRate();
}

void SetTargetFrameRate(int32_t value)
{
    Engine::Application::SetTargetFrameRate(value);
}

std::string GetText(int32_t which)
{
    switch (which) {
    case 0: return Engine::Application::version();
    case 1: return Engine::Application::persistentDataPath();
    default: return Engine::Application::streamingAssetsPath();
    }
}

void Quit()
{
    Engine::Application::Quit();
}

}

namespace Internal {

void RegisterApplicationCalls()
{
    InternalCalls::Add<&GetTargetFrameRate>("Engine.Application::GetTargetFrameRate");
    InternalCalls::Add<&SetTargetFrameRate>("Engine.Application::SetTargetFrameRate");
    InternalCalls::Add<&GetText>("Engine.Application::GetText");
    InternalCalls::Add<&Quit>("Engine.Application::QuitNative");
}

}

}
