/*
 * Carries a bound interpreted object that is not a component and activates it once its scene
 * object is active. Awake starts a task that waits, calls the interpreted methods in order and,
 * for a VBehaviour, hands the rest to the scheduler. The two flags awaked and isAwaking keep this
 * to one run per carrier, and OnDestroy drops the instance.
 */
#include "hotobjects/class_bind_non_component_adapter.h"

#include "hotobjects/carrier_activation.h"
#include "hotobjects/life_cycle_mgr.h"
#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"

namespace Velmor::Core::DO_NOT_USE {

std::unique_ptr<ClassBindNonComponentAdapter::Adaptor> ClassBindNonComponentAdapter::CreateCLRInstance(Interp::Domain& appdomain, Interp::Instance instance) const
{
    auto adaptor = std::make_unique<Adaptor>();
    adaptor->SetAppDomain(&appdomain);
    adaptor->SetILInstance(std::move(instance));
    return adaptor;
}

Interp::Method ClassBindNonComponentAdapter::Adaptor::GetMethodInfo(Interp::Type type, std::string_view methodName) const
{
    if (!_instance || !type)
        return {};
    // The name has to exist on the instance's own class as well as on the given type; otherwise
    // the result is the empty method.
    if (!_instance.GetType().FindMethod(methodName, 0))
        return {};
    auto found = type.FindMethod(methodName, 0);
    return found ? *found : Interp::Method();
}

void ClassBindNonComponentAdapter::Adaptor::Awake()
{
    if (awaked || !_instance || isAwaking)
        return;
    Tasks::Adopt(Activation());
}

Tasks::Task<> ClassBindNonComponentAdapter::Adaptor::Activation()
{
    isAwaking = true;
    // The carrier can be destroyed during the wait or by an interpreted call, so it is held by a
    // handle that can be tested afterwards.
    Engine::Ref<Adaptor> self(this);
    if (!co_await CarrierActivation::WaitForActiveObject(self, _destoryed))
        co_return;
    // A copy keeps the instance reachable here even if OnDestroy clears the member during one of
    // the calls below.
    Interp::Instance held = _instance;
    if (!held || !_appdomain)
        co_return;
    Interp::Type type = held.GetType();
    // A null reference anywhere below ends the activation for good: isAwaking stays set.
    auto call = [&](Interp::Method method) { return CarrierActivation::Call(*_appdomain, method, held, self.Get()); };
    if (auto awake = GetMethodInfo(type, "Awake"); !awake.IsNone() && !call(awake))
        co_return;
    if (!self)
        co_return;
    if (isVBehaviour) {
        Interp::Method check = GetMethodInfo(type, "Check");
        if (check.IsNone() || !call(check))
            co_return;
        auto* scheduler = LifeCycleMgr::Instance();
        if (!scheduler)
            co_return;
        scheduler->AddAwakeItem(held, {});
        scheduler->AddOnEnableItem(held, GetMethodInfo(type, "OnEnable"));
        scheduler->AddStartItem(held, GetMethodInfo(type, "Start"));
    }
    awaked = true;
    isAwaking = false;
}

void ClassBindNonComponentAdapter::Adaptor::OnDestroy()
{
    _instance = {};
    _destoryed = true;
}

std::string ClassBindNonComponentAdapter::Adaptor::ToString() const
{
    if (_instance)
        return _instance.GetType().FullName();
    return (gameObject() ? gameObject()->name : name) + " (" + std::string(TypeName()) + ")";
}

}
