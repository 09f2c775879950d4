#include "boot/init_velmor_calls.h"

#include "boot/init_velmor.h"
#include "platform/engine/log/debug.h"
#include "platform/interp/internal_calls.h"

#include <exception>

namespace {

// An error of the reload is logged: the interpreted caller cannot do anything about it.
void HotReloadCall()
{
    try {
        InitVelmor::HotReload();
    } catch (std::exception const& error) {
        Engine::Debug::LogError(std::string("HotReload: ") + error.what());
    }
}

bool SuccessCall()
{
    return InitVelmor::Success();
}

}

void RegisterInitVelmorCalls()
{
    Interp::InternalCalls::Add<&HotReloadCall>("InitVelmor::HotReloadNative");
    Interp::InternalCalls::Add<&SuccessCall>("InitVelmor::GetSuccess");
}
