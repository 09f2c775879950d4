#include "boot/init_velmor_calls.h"

#include "boot/init_velmor.h"
#include "platform/engine/debug.h"

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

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

MonoBoolean SuccessCall()
{
    return InitVelmor::Success();
}

}

void RegisterInitVelmorCalls()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    mono_add_internal_call("InitVelmor::HotReloadNative", reinterpret_cast<void const*>(&HotReloadCall));
    mono_add_internal_call("InitVelmor::GetSuccess", reinterpret_cast<void const*>(&SuccessCall));
}
