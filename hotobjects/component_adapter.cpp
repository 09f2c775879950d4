/*
 * Connects an interpreted component to the engine through a native carrier on the scene object.
 * SetILInstance ties the two together, Awake starts the activation task, and that task calls the
 * interpreted Awake and queues the later life-cycle methods with the scheduler. Engine
 * notifications come in by name, are mapped to a table index and run through a method cached under
 * that index, by a bound slot where possible and by a general call otherwise. Interpreted code may
 * destroy the carrier during nearly any call, so handles and local copies are taken before calling
 * out.
 */
#include "hotobjects/component_adapter.h"

#include "hotobjects/carrier_activation.h"
#include "hotobjects/life_cycle_mgr.h"
#include "hotobjects/lifecycle_methods.h"
#include "hotobjects/managed_dispatch.h"
#include "host/log/managed_error.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/ui_event_data.h"
#include "platform/interp/runtime.h"
#include "platform/tasks/main_thread.h"

#include <memory>
#include <unordered_map>

#include <variant>

namespace Velmor::Core {

// The position of an entry is also the index of its cached method in _forwarded, and the number is
// the parameter count used to find the method and to check the arguments.
std::array<ComponentAdapter::Forwarded, ComponentAdapter::kForwardedCount> const& ComponentAdapter::ForwardedNotifications()
{
    static std::array<Forwarded, kForwardedCount> const names { {
        { "OnValidate", 0 }, { "OnAnimatorMove", 0 }, { "OnApplicationQuit", 0 }, { "OnBecameInvisible", 0 },
        { "OnBecameVisible", 0 }, { "OnDrawGizmos", 0 }, { "OnMouseDown", 0 }, { "OnMouseDrag", 0 },
        { "OnMouseEnter", 0 }, { "OnMouseExit", 0 }, { "OnMouseOver", 0 }, { "OnMouseUp", 0 },
        { "OnParticleTrigger", 0 }, { "OnPostRender", 0 }, { "OnPreCull", 0 }, { "OnPreRender", 0 },
        { "OnRenderObject", 0 }, { "OnServerInitialized", 0 }, { "OnCanvasGroupChanged", 0 },
        { "OnCanvasHierarchyChanged", 0 }, { "OnConnectedToServer", 0 }, { "OnDrawGizmosSelected", 0 },
        { "OnGUI", 0 }, { "OnParticleSystemStopped", 0 }, { "OnTransformChildrenChanged", 0 },
        { "OnTransformParentChanged", 0 }, { "OnWillRenderObject", 0 }, { "OnBeforeTransformParentChanged", 0 },
        { "OnDidApplyAnimationProperties", 0 }, { "OnMouseUpAsButton", 0 }, { "OnParticleUpdateJobScheduled", 0 },
        { "OnRectTransformDimensionsChange", 0 },
        { "OnTriggerEnter", 1 }, { "OnTriggerStay", 1 }, { "OnTriggerExit", 1 }, { "OnCollisionEnter", 1 },
        { "OnCollisionStay", 1 }, { "OnCollisionExit", 1 }, { "OnApplicationFocus", 1 }, { "OnApplicationPause", 1 },
        { "OnJointBreak", 1 }, { "OnParticleCollision", 1 }, { "OnAnimatorIK", 1 }, { "OnCollisionEnter2D", 1 },
        { "OnCollisionExit2D", 1 }, { "OnCollisionStay2D", 1 }, { "OnControllerColliderHit", 1 },
        { "OnJointBreak2D", 1 }, { "OnTriggerEnter2D", 1 }, { "OnTriggerExit2D", 1 }, { "OnTriggerStay2D", 1 },
        { "OnRenderImage", 2 }, { "OnAudioFilterRead", 2 },
    } };
    return names;
}

size_t ComponentAdapter::ForwardedIndex(std::string_view name)
{
    // Physics asks by name for every contact: a hashed lookup instead of a walk of the table.
    static auto const* indexOf = [] {
        auto const& table = ForwardedNotifications();
        auto* made = new std::unordered_map<std::string_view, size_t>();
        for (size_t i = 0; i < table.size(); i++)
            made->emplace(table[i].name, i);
        return made;
    }();
    // A sender asks for the same few names again and again, mostly from the same texts: the last
    // answers are tried first, each confirmed by comparing the name.
    // Per thread: the audio filter's notifications come from the mixer's thread.
    thread_local std::array<std::pair<char const*, size_t>, 4> recent {};
    thread_local size_t next = 0;
    auto const& table = ForwardedNotifications();
    // The address alone proves nothing, since a buffer that held "OnTriggerEnter" may hold
    // "OnTriggerExit" by the next call; the name comparison settles it.
    for (auto const& [text, index] : recent)
        if (text == name.data() && index < kForwardedCount && table[index].name == name)
            return index;
    auto found = indexOf->find(name);
    if (found == indexOf->end())
        return kForwardedCount;
    // The four places are filled in turn, so a fifth answer replaces the first. Unknown names are
    // not remembered and take the hashed lookup each time.
    recent[next++ % recent.size()] = { name.data(), found->second };
    return found->second;
}

std::unique_ptr<ComponentAdapter::Adaptor> ComponentAdapter::CreateCLRInstance(Interp::Domain& appdomain, Interp::Instance instance) const
{
    auto adaptor = std::make_unique<Adaptor>();
    adaptor->SetAppDomain(&appdomain);
    adaptor->SetILInstance(std::move(instance));
    return adaptor;
}

Interp::Result<ComponentAdapter::Adaptor*> ComponentAdapter::AddTo(Engine::SceneObject& object, Interp::Domain& domain, Interp::Type type,
    Activation activation, Enabled enabled)
{
    // The instance is made before the component is added, so a failure here leaves the scene
    // object untouched.
    auto made = TRY(domain.CreateUninitialized(type));
    Engine::Ref<Adaptor> adaptor(static_cast<Adaptor*>(object.AddComponent(std::make_unique<Adaptor>())));
    if (enabled == Enabled::No)
        adaptor->SetEnabled(false);
    if (!adaptor)
        return Interp::Error::Managed("System.NullReferenceException", "the carrier was destroyed while it was added");
    adaptor->SetAppDomain(&domain);
    // The carrier gets the instance before the constructor runs, so the instance is already bound
    // to the carrier's engine id while constructor code executes.
    adaptor->SetILInstance(made);
    if (auto ctor = type.FindConstructor(0)) {
        TRY(domain.Invoke(*ctor, Interp::Value(made)));
    }
    // The handle is tested again because the constructor may have destroyed the carrier. Without
    // Activation::Now the caller has to call Awake itself.
    if (activation == Activation::Now && adaptor)
        adaptor->Awake();
    return adaptor.Get();
}

ComponentAdapter::Adaptor::Adaptor() = default;
ComponentAdapter::Adaptor::~Adaptor()
{
    // Bound slots are given back here too, for a carrier that goes away without passing through
    // OnDestroy.
    ReleaseNotificationSlots();
}

void ComponentAdapter::Adaptor::SetILInstance(Interp::Instance value)
{
    // The slots were bound to the previous instance, so they are released before it is replaced.
    ReleaseNotificationSlots();
    instance = std::move(value);
    ListeningChanged();
    if (!instance)
        return;
    if (!appdomain)
        appdomain = DomainOf(instance);
    // Components not yet on an object get their id once added; the id is fixed at construction.
    if (appdomain)
        (void)appdomain->BindEngineObject(GetId(), instance);
}

Interp::Method ComponentAdapter::Adaptor::Resolve(CachedMethod& cache, std::string_view methodName, int parameterCount)
{
    if (!cache.resolved) {
        // Marked before the search, so a missing method is remembered as well and not searched for
        // again. An empty instance would also be remembered as having no method, which is why
        // callers test the instance first.
        cache.resolved = true;
        if (instance && parameterCount == 0) {
            // The three names below take their methods from the per-class LifecycleMethods record;
            // other parameterless names are looked up on the class directly.
            LifecycleMethods const& methods = LifecycleMethods::Of(instance.GetType());
            if (methodName == "OnEnable")
                cache.method = methods.OnEnable;
            else if (methodName == "OnDisable")
                cache.method = methods.OnDisable;
            else if (methodName == "OnDestroy")
                cache.method = methods.OnDestroy;
            else if (auto found = instance.GetType().FindMethod(methodName, 0))
                cache.method = *found;
        } else if (instance) {
            auto found = instance.GetType().FindMethod(methodName, parameterCount);
            cache.method = found ? *found : Interp::Method();
        }
    }
    return cache.method;
}

void ComponentAdapter::Adaptor::InvokeLogged(Interp::Method method, std::span<Interp::Value const> arguments)
{
    if (method.IsNone() || !instance || !appdomain)
        return;
    auto called = appdomain->Invoke(method, Interp::Value(instance), arguments);
    // A failed call ends as a log entry with this carrier as context and is not passed on to the
    // engine.
    if (!called)
        Engine::Debug::LogException(ToExceptionInfo(called.GetError()), this);
}

void ComponentAdapter::Adaptor::Awake()
{
    // An activation that gave up leaves isAwaking set, so a later Awake does nothing until Reset
    // clears it.
    if (awaked || instance.IsNone() || isAwaking)
        return;
    Tasks::Adopt(Activation());
}

Tasks::Task<> ComponentAdapter::Adaptor::Activation()
{
    isAwaking = true;
    // The carrier may be gone when the wait ends, so the task keeps a handle besides the plain
    // this pointer.
    Engine::Ref<Adaptor> self(this);
    if (!co_await CarrierActivation::WaitForActiveObject(self, _destoryed))
        co_return;
    // OnDestroy empties the member, so the task works on its own copy from here on.
    Interp::Instance held = instance;
    if (!held || !appdomain)
        co_return;
    LifecycleMethods const& methods = LifecycleMethods::Of(held.GetType());
    if (!methods.Awake.IsNone()) {
        // The order matters: the call runs first, and only then is the handle tested, because
        // Awake itself may destroy the carrier. In that case nothing may be queued for it.
        if (!CarrierActivation::Call(*appdomain, methods.Awake, held, self.Get()) || !self)
            co_return;
    }
    auto* scheduler = LifeCycleMgr::Instance();
    // A missing scheduler is the null reference of the activation: it stays unactivated.
    if (!scheduler)
        co_return;
    // The method is empty because the interpreted Awake has already run above.
    scheduler->AddAwakeItem(held, {});
    // Remembered for OnEnable, which must know whether its first call is already waiting in the
    // scheduler. An enabled carrier gets one queued OnEnable; a disabled one gets none and runs it
    // on its first notification.
    _enableQueued = enabled();
    if (_enableQueued)
        scheduler->AddOnEnableItem(held, methods.OnEnable);
    scheduler->AddStartItem(held, methods.Start);
    scheduler->AddFixedUpdateItem(held, methods.FixedUpdate, gameObject());
    scheduler->AddUpdateItem(held, methods.Update, gameObject());
    scheduler->AddLateUpdateItem(held, methods.LateUpdate, gameObject());
    // Set only after everything is queued; until then OnEnable ignores the engine's notifications.
    awaked = true;
    isAwaking = false;
}

void ComponentAdapter::Adaptor::OnEnable()
{
    if (!instance || !awaked)
        return;
    // When activation queued the first OnEnable with the scheduler, the first notification only
    // resolves the method. A carrier activated while disabled (class binding enables it afterwards)
    // has nothing queued, so its first notification is its first OnEnable.
    bool first = !_onEnable.resolved;
    Resolve(_onEnable, "OnEnable", 0);
    if (first && _enableQueued)
        return;
    InvokeLogged(_onEnable.method);
}

void ComponentAdapter::Adaptor::OnDisable()
{
    if (!instance)
        return;
    InvokeLogged(Resolve(_onDisable, "OnDisable", 0));
}

void ComponentAdapter::Adaptor::OnDestroy()
{
    // Set before anything else, since the activation task hands this flag to its wait for an
    // active object.
    _destoryed = true;
    if (auto* scheduler = LifeCycleMgr::Instance(); scheduler && instance) {
        // The per-frame items are taken out before the interpreted OnDestroy runs, so the update
        // queues no longer hold the object by then.
        auto obj = LifeCycleMgr::ItemObject::Of(instance);
        scheduler->RemoveUpdateItem(obj);
        scheduler->RemoveFixedUpdateItem(obj);
        scheduler->RemoveLateUpdateItem(obj);
    }
    if (instance)
        InvokeLogged(Resolve(_onDestroy, "OnDestroy", 0));
    ReleaseNotificationSlots();
    // Cleared last, because both the removal of the items and the interpreted OnDestroy need the
    // instance.
    instance = {};
    ListeningChanged();
}

void ComponentAdapter::Adaptor::ReleaseNotificationSlots()
{
    for (auto& cache : _forwarded) {
        if (cache.slot >= 0 && _dispatch)
            _dispatch->ReleaseNotification(cache.slot);
        // Back to kUnbound, so the next NotifyFast binds the method anew. The slot number means
        // something only to the dispatcher that issued it, hence the loop runs before _dispatch is
        // cleared.
        cache.slot = kUnbound;
    }
    _dispatch = nullptr;
}

bool ComponentAdapter::Adaptor::NotifyFast(CachedMethod& cache, Engine::NotificationArgs const& args)
{
    // Only a single argument that is an object reference can take the short way; false sends the
    // caller on to the general call.
    auto const* ref = args.size() == 1 ? std::get_if<Engine::Ref<Engine::Object>>(&args.values[0]) : nullptr;
    if (!ref)
        return false;
    // Slots bound in another domain are of no use in the current one, so they are released and
    // bound again below.
    if (_dispatch && &_dispatch->GetDomain() != appdomain)
        ReleaseNotificationSlots();
    if (cache.slot == kUnbound) {
        if (!_dispatch)
            _dispatch = ManagedDispatch::For(*appdomain);
        // A failed binding is stored as a negative slot, and the test below then sends the
        // notification to the general call.
        cache.slot = _dispatch ? _dispatch->BindNotification(instance, cache.method) : -1;
    }
    if (cache.slot < 0)
        return false;
    // The handler may destroy this carrier: nothing of it is read after the call.
    return _dispatch->Notify(cache.slot, ref->GetId(), this);
}

void ComponentAdapter::Adaptor::OnNotification(std::string_view notification, Engine::NotificationArgs const& args)
{
    auto const& table = ForwardedNotifications();
    size_t index = ForwardedIndex(notification);
    if (index == table.size() || !instance || !appdomain)
        return;
    // The audio filter's notifications arrive on the mixer's thread, so the calling thread is
    // attached before any interpreter work.
    EnsureThreadAttached();
    Interp::Method method = Resolve(_forwarded[index], table[index].name, table[index].parameterCount);
    if (notification == "OnRenderImage" && !_cameraChecked) {
        _cameraChecked = true;
        _hasCamera = gameObject()->GetComponent("Engine.Camera") != nullptr;
    }
    // A class without "OnAnimatorMove" left the root motion to the animator (ReceivesNotification).
    if (method.IsNone())
        return;
    // True means the notification has been delivered. The carrier may be destroyed by then, so the
    // method returns at once.
    if (table[index].parameterCount == 1 && NotifyFast(_forwarded[index], args))
        return;
    // The general way turns each argument into an interpreter value: an empty one becomes a null
    // value, an object reference its id, a vector a struct and a sample buffer a new array of
    // System.Single.
    std::vector<Interp::Value> values;
    std::span<float> samples;
    for (auto const& arg : args.values) {
        std::visit([&](auto const& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                values.emplace_back();
            else if constexpr (std::is_same_v<V, Engine::Ref<Engine::Object>>)
                values.emplace_back(v.GetId());
            else if constexpr (std::is_same_v<V, Engine::Vector2> || std::is_same_v<V, Engine::Vector3>)
                values.push_back(Interp::Value::FromStruct(v));
            else if constexpr (std::is_same_v<V, std::span<float>>) {
                // Keeps the view of the engine's own buffer, because the interpreted method only
                // sees a copy and its results have to be copied back after the call.
                samples = v;
                std::vector<Interp::Value> floats(v.begin(), v.end());
                auto array = appdomain->CreateArray(appdomain->FindType("System.Single"), floats);
                values.push_back(array ? Interp::Value(std::move(array).Value()) : Interp::Value());
            } else
                values.emplace_back(v);
        },
            arg);
    }
    // A sender with a different number of arguments is ignored instead of called wrongly:
    // OnRenderImage, for example, runs only with exactly two values.
    if (int(values.size()) != table[index].parameterCount)
        return;
    // The handler may destroy the carrier and so empty the member; the copy keeps the instance for
    // the length of the call.
    Interp::Instance keep = instance;
    auto called = appdomain->Invoke(method, Interp::Value(keep), values);
    if (!called) {
        // The carrier is given as log context on the main thread only.
        Engine::Debug::LogException(ToExceptionInfo(called.GetError()), Tasks::MainThread::IsMainThread() ? this : nullptr);
        return;
    }
    // The audio filter writes its samples back into the engine's buffer.
    if (!samples.empty()) {
        for (auto const& value : values) {
            // Plain values such as numbers are passed over; only an instance can be the sample
            // array.
            if (!value.AsInstance())
                continue;
            auto written = appdomain->ArrayElements(value);
            if (written) {
                // The loop stops at the shorter of the two lengths, and an element that does not
                // read as a number leaves the engine's sample as it was.
                for (size_t i = 0; i < samples.size() && i < written.Value().size(); i++)
                    samples[i] = written.Value()[i].AsNumber<float>().value_or(samples[i]);
            }
        }
    }
}

bool ComponentAdapter::Adaptor::IgnoresNotification(std::string_view notification) const
{
    size_t index = ForwardedIndex(notification);
    // An unknown name, or a carrier without instance or domain, counts as ignored. The answer
    // therefore depends on the instance, and SetILInstance, OnDestroy and Reset call
    // ListeningChanged after changing it.
    if (index == kForwardedCount || !instance || !appdomain)
        return true;
    auto const& forwarded = ForwardedNotifications()[index];
    // Resolving fills the cache only: the answer is the same for the instance's whole life.
    auto& self = const_cast<Adaptor&>(*this);
    return self.Resolve(self._forwarded[index], forwarded.name, forwarded.parameterCount).IsNone();
}

bool ComponentAdapter::Adaptor::ReceivesNotification(std::string_view notification) const
{
    if (notification != "OnAnimatorMove" || !instance || !appdomain)
        return false;
    auto const& table = ForwardedNotifications();
    size_t index = 0;
    // The loop needs no end test: the check above lets only "OnAnimatorMove" through, and the
    // table contains that name.
    while (table[index].name != notification)
        index++;
    // Resolving fills the cache only: the answer is the same for the instance's whole life.
    auto& self = const_cast<Adaptor&>(*this);
    return !self.Resolve(self._forwarded[index], notification, 0).IsNone();
}

Engine::UI::EventMask ComponentAdapter::Adaptor::HandledEvents() const
{
    // Zero is the empty mask, so a carrier without an instance handles no UI events.
    return instance ? LifecycleMethods::Of(instance.GetType()).uiEventMask : 0;
}

void ComponentAdapter::Adaptor::OnEventData(Engine::UI::EventTriggerType type, Engine::UI::BaseEventData& data)
{
    if (!instance || !appdomain)
        return;
    // The event type's numeric value is the index into uiEvents, so the two have to keep the same
    // order.
    Interp::Method method = LifecycleMethods::Of(instance.GetType()).uiEvents[size_t(type)];
    if (method.IsNone())
        return;
    // The handler may destroy this carrier: nothing of it is read after the call.
    Interp::Domain& domain = *appdomain;
    auto managed = Interp::ManagedEventData(domain, data);
    if (!managed) {
        Engine::Debug::LogException(ToExceptionInfo(managed.GetError()), this);
        return;
    }
    Interp::Instance keep = instance;
    // After the call the handle stands in for this: a carrier destroyed by its handler is logged
    // as null context.
    Engine::Ref<Adaptor> self(this);
    auto called = domain.Invoke(method, Interp::Value(keep), std::span<Interp::Value const>(&managed.Value(), 1));
    if (!called) {
        Engine::Debug::LogException(ToExceptionInfo(called.GetError()), self.Get());
        return;
    }
    // Reached only after a successful call; a handler that failed leaves the engine's event data
    // without this step.
    Interp::ApplyManagedUse(domain, managed.Value(), data);
}

void ComponentAdapter::Adaptor::Reset()
{
    instance = {};
    appdomain = nullptr;
    _destoryed = false;
    awaked = false;
    isAwaking = false;
    _onEnable = {};
    _onDisable = {};
    _onDestroy = {};
    // Has to come before _forwarded is emptied, because the slot numbers to give back are stored
    // there. The cached methods are dropped with them, since the next instance may be of another
    // class.
    ReleaseNotificationSlots();
    _forwarded = {};
    ListeningChanged();
    _enableQueued = false;
    _cameraChecked = false;
    _hasCamera = false;
}

std::string ComponentAdapter::Adaptor::ToString() const
{
    if (instance)
        return instance.GetType().FullName();
    return (gameObject() ? gameObject()->name : name) + " (" + std::string(TypeName()) + ")";
}

}
