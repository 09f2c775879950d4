#pragma once

#include "hotobjects/hot_carrier.h"
#include "platform/engine/objects/script_component.h"
#include "platform/interp/cross_binding_adaptor.h"
#include "platform/interp/instance.h"
#include "platform/interp/type.h"
#include "platform/tasks/task.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmor::Core::DO_NOT_USE {

// The empty script component the non-component carrier derives from.
class ClassBindNonComponent : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Velmor.Core.DO_NOT_USE.ClassBindNonComponent"; }
};

// The cross-binding adaptor whose carrier holds a bound interpreted class that is not a component
// (above all a Velmor.Core.VBehaviour), so that it can be found on its scene object, activated once
// the object is active, and torn down with it.
class ClassBindNonComponentAdapter final : public Interp::CrossBindingAdaptor {
public:
    std::string BaseTypeName() const override { return "Velmor.Core.DO_NOT_USE.ClassBindNonComponent"; }
    std::string AdaptorTypeName() const override { return "ClassBindNonComponentAdapter.Adaptor"; }

    class Adaptor final : public ClassBindNonComponent, public IHotCarrier {
    public:
        std::string_view TypeName() const override { return "ClassBindNonComponentAdapter.Adaptor"; }

        Interp::Instance const& ILInstance() const { return _instance; }
        void SetILInstance(Interp::Instance value) { _instance = std::move(value); }
        Interp::Domain* AppDomain() const { return _appdomain; }
        void SetAppDomain(Interp::Domain* value) { _appdomain = value; }

        Interp::Instance const& HotInstance() const override { return _instance; }
        Interp::Domain* HotDomain() const override { return _appdomain; }

        // The activation entry (creation callback, and the class binding's activation step): waits
        // for an active scene object, calls "Awake", and for a VBehaviour "Check", then queues
        // "OnEnable" and "Start" with the scheduler. Main thread.
        void Awake() override;
        void OnDestroy() override;
        std::string ToString() const;

        // The parameterless method of that name when the instance's class has one; none otherwise.
        Interp::Method GetMethodInfo(Interp::Type type, std::string_view methodName) const;

        // The carried class derives from "Velmor.Core.VBehaviour" (set by the add step).
        bool isVBehaviour = false;
        bool awaked = false;
        bool isAwaking = false;
        bool IsDestroyed() const { return _destoryed; }

    private:
        Tasks::Task<> Activation();

        Interp::Instance _instance;
        Interp::Domain* _appdomain = nullptr;
        bool _destoryed = false;
    };

    std::unique_ptr<Adaptor> CreateCLRInstance(Interp::Domain& appdomain, Interp::Instance instance) const;
};

}

namespace Velmor::Core {
using DO_NOT_USE::ClassBindNonComponentAdapter;
}
