/*
 * Resolves a class's lifecycle methods and UI event handlers in one walk and keeps the result
 * under its raw class pointer. The first call for a class fills the slots from its methods,
 * nearest class first; later calls return the stored entry, in which a slot left none means no
 * such method was found.
 */
#include "hotobjects/lifecycle_methods.h"

#include <string_view>
#include <unordered_map>

namespace Velmor::Core {

LifecycleMethods const& LifecycleMethods::Of(Interp::Type type)
{
    static auto* known = new std::unordered_map<MonoClass*, LifecycleMethods>();
    if (auto it = known->find(type.Raw()); it != known->end())
        return it->second;
    LifecycleMethods methods;
    if (type) {
        struct Slot {
            std::string_view name;
            Interp::Method LifecycleMethods::*member;
        };
        static constexpr Slot kSlots[] = {
            { "Awake", &LifecycleMethods::Awake },
            { "OnEnable", &LifecycleMethods::OnEnable },
            { "Start", &LifecycleMethods::Start },
            { "FixedUpdate", &LifecycleMethods::FixedUpdate },
            { "Update", &LifecycleMethods::Update },
            { "LateUpdate", &LifecycleMethods::LateUpdate },
            { "OnDisable", &LifecycleMethods::OnDisable },
            { "OnDestroy", &LifecycleMethods::OnDestroy },
        };
        // The class's own methods come first, so the first of a name is the one FindMethod finds.
        for (Interp::Method const& method : type.Methods(Interp::MemberScope::Inherited)) {
            std::string name = method.Name();
            for (auto const& slot : kSlots) {
                // Only an empty slot is filled, so a class's own Update stays when the walk
                // reaches its base's. One with parameters leaves the slot open.
                if (slot.name == name && (methods.*slot.member).IsNone() && method.ParameterCount() == 0)
                    methods.*slot.member = method;
            }
            if (name.starts_with("On") && method.ParameterCount() == 1) {
                for (int kind = 0; kind < Engine::UI::kEventTriggerTypeCount; ++kind) {
                    auto event = Engine::UI::EventTriggerType(kind);
                    if (name == Engine::UI::EventNotificationName(event) && methods.uiEvents[size_t(kind)].IsNone()) {
                        methods.uiEvents[size_t(kind)] = method;
                        // The bit is set together with its handler, so mask and array agree.
                        methods.uiEventMask |= Engine::UI::MaskOf(event);
                    }
                }
            }
        }
    }
    // References handed out stay valid as the map grows: unordered_map rehashes without moving its
    // elements.
    return known->emplace(type.Raw(), methods).first->second;
}

}
