#include "hotobjects/carrier_activation.h"

#include "content/runtime/time_mgr.h"
#include "host/hotcode/const_mgr.h"
#include "host/log/managed_error.h"
#include "platform/engine/application.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"

namespace Velmor::Core {

Tasks::Task<bool> CarrierActivation::WaitForActiveObject(Engine::Ref<Engine::Component> carrier, bool const& destroyed)
{
    while (Engine::Application::isPlaying() && !destroyed && !carrier->gameObject()->activeInHierarchy()) {
        co_await TimeMgr::Delay(1);
        // The carrier or its scene object went away while waiting.
        if (!carrier)
            co_return false;
    }
    co_return !destroyed && Engine::Application::isPlaying();
}

bool CarrierActivation::Call(Interp::Domain& domain, Interp::Method method, Interp::Instance const& instance, Engine::Object* context)
{
    auto called = domain.Invoke(method, Interp::Value(instance), ConstMgr::NullObjects());
    if (called)
        return true;
    // Every failure ends the activation; a null reference too is logged, else a script's fault
    // would leave its object silently dead.
    Engine::Debug::LogException(ToExceptionInfo(called.GetError()), context);
    return false;
}

}
