#pragma once

#include "hotobjects/hot_carrier.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/event_data.h"
#include "platform/interp/cross_binding_adaptor.h"
#include "platform/interp/instance.h"
#include "platform/interp/type.h"
#include "platform/tasks/task.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace Velmor::Core {

class ManagedDispatch;

// The cross-binding adaptor of the engine's script component base: an interpreted class deriving
// from Engine.ScriptComponent is carried by a ComponentAdapter::Adaptor on its scene object.
class ComponentAdapter final : public Interp::CrossBindingAdaptor {
public:
    std::string BaseTypeName() const override { return "Engine.ScriptComponent"; }
    std::string AdaptorTypeName() const override { return "ComponentAdapter.Adaptor"; }

    // The names of the notifications forwarded to the interpreted class, with their parameter counts.
    struct Forwarded {
        std::string_view name;
        int parameterCount;
    };
    static constexpr size_t kForwardedCount = 53;
    static std::array<Forwarded, kForwardedCount> const& ForwardedNotifications();
    // The index of a forwarded notification in that table, or kForwardedCount.
    static size_t ForwardedIndex(std::string_view name);

    // The native carrier of one interpreted component.
    class Adaptor final : public Engine::ScriptComponent, public IHotCarrier, public Engine::UI::IEventDataHandler {
    public:
        Adaptor();
        ~Adaptor() override;
        std::string_view TypeName() const override { return "ComponentAdapter.Adaptor"; }

        // The carried instance and its domain. Setting the instance makes it the managed object of
        // this component (its gameObject, enabled, ... are this carrier's). Main thread.
        Interp::Instance const& ILInstance() const { return instance; }
        void SetILInstance(Interp::Instance value);
        Interp::Domain* AppDomain() const { return appdomain; }
        void SetAppDomain(Interp::Domain* value)
        {
            appdomain = value;
            ListeningChanged();
        }

        // IHotCarrier
        Interp::Instance const& HotInstance() const override { return instance; }
        Interp::Domain* HotDomain() const override { return appdomain; }

        // The activation entry: the engine's creation callback, and the call creators make once the
        // instance, the domain and the instance's values are set. Waits (1 ms delays) for the scene
        // object to be active, then calls the interpreted "Awake" and queues "OnEnable", "Start" and
        // the per-step calls with the scheduler. Returns at once when already activated or activating.
        void Awake() override;
        void OnEnable() override;
        void OnDisable() override;
        void OnDestroy() override;
        void OnNotification(std::string_view name, Engine::NotificationArgs const& args) override;
        // Every notification the interpreted class has no method for.
        bool IgnoresNotification(std::string_view notification) const override;
        // "OnAnimatorMove" when the interpreted class moves the object itself; without the method the
        // animator applies its own root motion.
        bool ReceivesNotification(std::string_view notification) const override;
        // The UI events the interpreted class has a handler for (OnPointerClick(PointerEventData)
        // & co.), which makes this carrier's object a receiver of them; the handler gets a managed
        // copy of the event's data, and its Use() reaches the event.
        Engine::UI::EventMask HandledEvents() const override;
        void OnEventData(Engine::UI::EventTriggerType type, Engine::UI::BaseEventData& data) override;

        // Back to the unbound state (hot reload).
        void Reset();
        // The interpreted type's full name, or the engine's default text without an instance.
        std::string ToString() const;

        bool IsAwaked() const { return awaked; }
        bool IsAwaking() const { return isAwaking; }
        bool IsDestroyed() const { return _destoryed; }

    private:
        static constexpr int32_t kUnbound = -2;
        struct CachedMethod {
            Interp::Method method;
            bool resolved = false;
            // The managed dispatch's slot for a notification with one object; -1: called the slow way.
            int32_t slot = kUnbound;
        };
        Tasks::Task<> Activation();
        Interp::Method Resolve(CachedMethod& cache, std::string_view name, int parameterCount);
        // Invokes `method` on the instance; a managed error is logged as an exception.
        void InvokeLogged(Interp::Method method, std::span<Interp::Value const> arguments = {});
        // Calls a one-object notification through the managed dispatch; false when it cannot.
        bool NotifyFast(CachedMethod& cache, Engine::NotificationArgs const& args);
        void ReleaseNotificationSlots();

        Interp::Instance instance;
        Interp::Domain* appdomain = nullptr;
        bool _destoryed = false;
        bool awaked = false;
        bool isAwaking = false;
        CachedMethod _onEnable;
        CachedMethod _onDisable;
        CachedMethod _onDestroy;
        std::array<CachedMethod, kForwardedCount> _forwarded {};
        ManagedDispatch* _dispatch = nullptr; // where the slots of _forwarded are
        bool _enableQueued = false;
        bool _cameraChecked = false;
        bool _hasCamera = false;
    };

    // A carrier for a new interpreted instance, not yet on any scene object.
    std::unique_ptr<Adaptor> CreateCLRInstance(Interp::Domain& appdomain, Interp::Instance instance) const;

    enum class Activation { Now, Later };
    enum class Enabled { Yes, No };
    // What the creators of interpreted components do (AddComponent, class binding): a bare instance
    // of `type` (no constructor run), a carrier on `object` holding it (disabled with Enabled::No),
    // the interpreted parameterless constructor, then with Activation::Now the activation entry.
    // The carrier, or the error of a failing constructor (the carrier stays). Main thread.
    static Interp::Result<Adaptor*> AddTo(Engine::SceneObject& object, Interp::Domain& domain, Interp::Type type,
        Activation activation = Activation::Now, Enabled enabled = Enabled::Yes);
};

}
