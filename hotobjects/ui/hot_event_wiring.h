#pragma once

#include "hotobjects/ui/complex_hot_event.h"
#include "hotobjects/ui/hot_event_base.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/ui_event.h"
#include "platform/interp/instance.h"
#include "platform/interp/value.h"
#include "platform/tasks/task.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The steps the UI binders share when they wire their descriptors to listeners.
namespace Velmor::Pro::Runtime::UI {

// The method a wired listener calls: by name, on the first interpreted object of the descriptor's
// class found on its scene object when the wiring ran.
struct HotTarget {
    std::string className;
    std::string methodName;
    Interp::Instance instance;
    // The instance's carrier: once it is gone the listener calls nothing.
    Engine::Ref<Engine::Component> carrier;

    // Calls the method with `arguments`; an error it raises goes to the exception log with
    // `context`. Main thread.
    void Invoke(std::span<Interp::Value const> arguments, Engine::Object* context) const;
};

// Waits one TimeMgr.Delay(1) at a time while `binding` still exists: a binding goes once its
// records are activated, so its objects exist afterwards. No binding: no wait. False when `owner`
// went while waiting. Main thread.
Tasks::Task<bool> WaitForBinding(Engine::Ref<Engine::Object> owner, Engine::Ref<Velmor::Core::ClassBind> binding);

// The target of a descriptor, or none to skip it. A descriptor without scene object, class or
// method name, or without an object of its class there, is skipped silently; a class that is not
// loaded at all also logs one error naming `owner` and `field` ("hotEvents[0]"). Main thread.
std::optional<HotTarget> FindTarget(Core::HotEventBase const& descriptor, Engine::Component& owner, std::string_view field);
// Whether the target's class has the method with `argumentCount` parameters; logs one error
// naming `owner` and `field` when not. Main thread.
bool HasMethod(HotTarget const& target, size_t argumentCount, Engine::Component& owner, std::string_view field);

// The argument array of a descriptor with configured arguments, one slot per parameter of the
// method on `instance`'s class: each the configured entry's value, none (with its error) when it
// is missing, does not parse or is not of the parameter's type (a value type's default then). `site` names the event in the
// messages ("Button", or the trigger's event kind); `objectName` the component's object. Empty
// when nothing is configured. Main thread.
std::vector<Interp::Value> ConfiguredArguments(Core::ComplexHotEvent& descriptor, Interp::Instance const& instance,
    std::string_view objectName, std::string_view site);

// Wires the descriptors of `component`'s `list` in order, each after the wait for its binding, by
// calling wire(component, descriptor, "field[i]"). A descriptor whose binding is pending holds up
// the ones after it. True when the list was done, false when the component went meanwhile (then
// nothing more is wired). Main thread.
template<typename C, typename D, typename Wire>
Tasks::Task<bool> WireList(Engine::Ref<C> self, std::vector<D> C::*list, std::string_view field, Wire wire)
{
    for (size_t i = 0;; i++) {
        C* component = self.Get();
        if (!component || i >= (component->*list).size())
            co_return component != nullptr;
        auto binding = (component->*list)[i].classBind;
        if (!co_await WaitForBinding(self, binding))
            co_return false;
        // The list may have changed while waiting.
        component = self.Get();
        if (i >= (component->*list).size())
            co_return true;
        wire(*component, (component->*list)[i], std::string(field) + "[" + std::to_string(i) + "]");
    }
}

// Adds to `event` a listener passing the event's value to the descriptor's method.
template<typename T>
void WireValue(Engine::Component& owner, Core::HotEventBase const& descriptor, std::string const& field, Engine::UI::UIEvent<T>& event)
{
    auto target = FindTarget(descriptor, owner, field);
    if (!target || !HasMethod(*target, 1, owner, field))
        return;
    event.AddListener([target = std::move(*target), context = Engine::Ref<Engine::Component>(&owner)](T value) {
        Interp::Value argument(value);
        target.Invoke(std::span<Interp::Value const>(&argument, 1), context.Get());
    });
}

// Adds to the event that `eventOf()` gives a listener calling the descriptor's method with its
// configured arguments; eventOf is called only for a descriptor that wires.
template<typename EventOf>
void WireConfigured(Engine::Component& owner, Core::ComplexHotEvent& descriptor, std::string const& field, std::string_view site, EventOf eventOf)
{
    auto target = FindTarget(descriptor, owner, field);
    if (!target)
        return;
    auto arguments = ConfiguredArguments(descriptor, target->instance, owner.gameObject()->name, site);
    if (!HasMethod(*target, arguments.size(), owner, field))
        return;
    eventOf().AddListener([target = std::move(*target), arguments = std::move(arguments), context = Engine::Ref<Engine::Component>(&owner)](auto&&...) {
        target.Invoke(arguments, context.Get());
    });
}

}
