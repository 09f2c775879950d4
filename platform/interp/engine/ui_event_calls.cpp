// Internal calls of the managed UI events (Engine.UI.UIEvent and UIEvent<T0>), the event system and
// the event data. A component's managed event object is attached to its native event through one
// native listener that holds it: the managed listeners live as long as the native event, so they go
// with their component.

#include "platform/engine/log/debug.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/dropdown.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/event_trigger.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/toggle.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/engine/engine_exception_info.h"
#include "platform/interp/engine/ui_event_data.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/marshal.h"

#include <mono/metadata/object.h>

#include <map>
#include <memory>
#include <tuple>

namespace Interp {

namespace {

using namespace EngineCalls;
using Engine::Vector2;
namespace UI = Engine::UI;

// One managed event object attached to a native event.
struct Attached {
    // The strong handle: the event object stays reachable for the collector as long as the native
    // listener holds this struct.
    Instance managed;
    // Not owned. A domain's attachments have to be detached before it goes, which
    // DetachDomainListeners does.
    Domain* domain = nullptr;
    Method raise;
    // The native listener that owns this, on its event.
    uint64_t listener = 0;
};

// (object, event, domain) to the attachment the native listener owns; an expired entry's listener
// went with its component.
using AttachKey = std::tuple<uint64_t, int32_t, int>;
// Holds weak pointers, so the map does not extend an attachment's life: the shared pointer
// captured by the native listener does that. The map serves several domains, hence the domain id
// in the key.
std::map<AttachKey, std::weak_ptr<Attached>>& Attachments()
{
    static std::map<AttachKey, std::weak_ptr<Attached>> attachments;
    return attachments;
}

void DropExpired()
{
    std::erase_if(Attachments(), [](auto const& entry) { return entry.second.expired(); });
}

// Calls `f` with native event `which` of the component: 0 the control's value event (a button's
// click), 1 an input field's end of editing; an event trigger's entries by index.
template<typename F>
Result<void> WithEvent(Engine::Object& object, int32_t which, F&& f)
{
    // `f` has to be generic, as the branches hand it different event types; its own error is
    // passed on to the caller. A control of a known type with an unsupported `which` matches no
    // branch and ends in the error at the bottom.
    if (auto* button = dynamic_cast<UI::Button*>(&object); button && which == 0)
        return f(button->onClick);
    if (auto* toggle = dynamic_cast<UI::Toggle*>(&object); toggle && which == 0)
        return f(toggle->onValueChanged);
    if (auto* slider = dynamic_cast<UI::Slider*>(&object); slider && which == 0)
        return f(slider->onValueChanged);
    if (auto* dropdown = dynamic_cast<UI::Dropdown*>(&object); dropdown && which == 0)
        return f(dropdown->onValueChanged);
    if (auto* field = dynamic_cast<UI::InputField*>(&object); field && (which == 0 || which == 1))
        return f(which == 0 ? field->onValueChanged : field->onEndEdit);
    if (auto* scroll = dynamic_cast<UI::ScrollRect*>(&object); scroll && which == 0)
        return f(scroll->onValueChanged);
    if (auto* trigger = dynamic_cast<UI::EventTrigger*>(&object); trigger && which >= 0 && size_t(which) < trigger->triggers.size())
        return f(trigger->triggers[size_t(which)].callback);
    return Error::Managed("System.ArgumentOutOfRangeException", object.name + " (" + std::string(object.TypeName()) + ") has no event " + std::to_string(which));
}

// Runs the managed Raise with exactly one argument. An exception from managed code is logged and
// becomes false here, so it does not travel up into the native event that called the listener.
bool Call(Attached& attached, Value const& argument)
{
    auto raised = attached.domain->Invoke(attached.raise, Value(attached.managed), std::span<Value const>(&argument, 1));
    if (!raised)
        Engine::Debug::LogException(ToExceptionInfo(raised.GetError()));
    return bool(raised);
}

// For events without an argument: the managed Raise has one parameter anyway, so it is given an
// empty Value.
void Raise(Attached& attached)
{
    Call(attached, Value());
}

// Converts the native argument to the Value that Call takes. T is deduced as a reference for the
// named arguments the listener passes, so the type tests need the bare type V.
template<typename T>
void Raise(Attached& attached, T&& argument)
{
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_base_of_v<UI::BaseEventData, V>) {
        auto made = ManagedEventData(*attached.domain, argument);
        if (!made) {
            Engine::Debug::LogException(ToExceptionInfo(made.GetError()));
            return;
        }
        // The used mark is copied back after a successful call. If the handler threw, the native
        // data keeps its state, even if the managed copy was marked before.
        if (Call(attached, made.Value()))
            ApplyManagedUse(*attached.domain, made.Value(), argument);
    } else if constexpr (std::is_same_v<V, Vector2>) {
        Call(attached, Value::FromStruct(argument));
    } else {
        Call(attached, Value(argument));
    }
}

// The component is resolved before the domain is tested, so a dead one gives an error. Null means
// that nothing is attached or that the call has no domain.
Result<MonoObject*> GetAttached(int64_t owner, int32_t which)
{
    Domain* domain = CallerDomain();
    auto* object = TRY(Live<Engine::Object>(owner, "component"));
    if (!domain)
        return nullptr;
    auto found = Attachments().find({ object->GetId().Packed(), which, domain->Id() });
    if (found == Attachments().end())
        return nullptr;
    // The lock keeps the attachment alive while its object is read; an expired entry is erased on
    // the spot and counts as none.
    auto attached = found->second.lock();
    if (!attached) {
        Attachments().erase(found);
        return nullptr;
    }
    return attached->managed.Get();
}

// A second call for the same component, event and domain adds no listener: the object attached
// first is returned and `managed` is left alone, so the caller has to go on with the returned
// object.
Result<MonoObject*> Attach(int64_t owner, int32_t which, MonoObject* managed)
{
    Domain* domain = CallerDomain();
    auto* object = TRY(Live<Engine::Object>(owner, "component"));
    if (!domain || !managed)
        return Error::Managed("System.ArgumentNullException", "no event object to attach");
    AttachKey key { object->GetId().Packed(), which, domain->Id() };
    if (auto found = Attachments().find(key); found != Attachments().end()) {
        if (auto attached = found->second.lock())
            return attached->managed.Get();
    }
    auto attached = std::make_shared<Attached>();
    attached->managed = Instance(managed);
    attached->domain = domain;
    // Looked up before the listener is added, so that a class without Raise leaves the native
    // event unchanged.
    auto raise = attached->managed.GetType().FindMethod("Raise", 1);
    if (!raise)
        return Error::Bridge("the event class " + attached->managed.GetType().FullName() + " has no Raise");
    attached->raise = *raise;
    uint64_t listener = 0;
    // The lambda's copy of the shared pointer is the owner once this function returns. If the
    // component has no such event, the call ends here, before the map is touched.
    TRY(WithEvent(*object, which, [&](auto& event) -> Result<void> {
        listener = event.AddListener([attached](auto&&... args) { Raise(*attached, args...); });
        return {};
    }));
    attached->listener = listener;
    // Sweeps when the map holds 128, 192, 256 entries and so on, so that dead ones do not pile up
    // and most attaches need no scan; 64 itself does not trigger it.
    if (Attachments().size() > 64 && Attachments().size() % 64 == 0)
        DropExpired();
    Attachments()[key] = attached;
    return attached->managed.Get();
}

// Raises the native event from managed code, so native listeners hear it as well as the attached
// managed object.
Result<void> InvokeNative(int64_t owner, int32_t which, MonoObject* argument)
{
    Domain* domain = CallerDomain();
    auto* object = TRY(Live<Engine::Object>(owner, "component"));
    // A null argument becomes an empty Value. One that does not convert falls back below to false,
    // 0, an empty string or a default vector instead of failing.
    Value value = domain && argument ? Marshal::FromObject(*domain, argument) : Value();
    return WithEvent(*object, which, [&](auto& event) -> Result<void> {
        using E = std::remove_cvref_t<decltype(event)>;
        // The lambda is compiled once per event type WithEvent can pass; `if constexpr` drops the
        // branches whose Invoke would not compile for that type.
        if constexpr (std::is_same_v<E, UI::UIEvent<>>) {
            event.Invoke();
        } else if constexpr (std::is_same_v<E, UI::UIEvent<bool>>) {
            event.Invoke(value.AsBool().value_or(false));
        } else if constexpr (std::is_same_v<E, UI::UIEvent<float>>) {
            event.Invoke(value.AsNumber<float>().value_or(0.f));
        } else if constexpr (std::is_same_v<E, UI::UIEvent<int>>) {
            event.Invoke(value.AsNumber<int>().value_or(0));
        } else if constexpr (std::is_same_v<E, UI::UIEvent<std::string>>) {
            event.Invoke(value.AsString() ? *value.AsString() : std::string());
        } else if constexpr (std::is_same_v<E, UI::UIEvent<Vector2>>) {
            event.Invoke(value.template AsStruct<Vector2>().value_or(Vector2 {}));
        } else {
            return Error::Managed("System.NotSupportedException", "an event trigger's entry is raised by the event system only");
        }
        return {};
    });
}

// Attach adds one native listener per managed event object, however many managed listeners that
// object holds.
Result<int32_t> NativeListenerCount(int64_t owner, int32_t which)
{
    auto* object = TRY(Live<Engine::Object>(owner, "component"));
    int32_t count = 0;
    TRY(WithEvent(*object, which, [&](auto& event) -> Result<void> {
        count = int32_t(event.GetListenerCount());
        return {};
    }));
    return count;
}

}

namespace Internal {

// Has to run while the domain still exists, since the attachments hold its objects and a plain
// pointer to it. The listeners are collected first, because erasing inside the loop over the map
// would invalidate its iterator.
void DetachDomainListeners(Domain& domain)
{
    std::vector<std::pair<AttachKey, uint64_t>> listeners;
    for (auto const& [key, weak] : Attachments()) {
        if (std::get<2>(key) != domain.Id())
            continue;
        // The locked pointer ends with the iteration, so the listener is the sole owner again when
        // it is removed below.
        if (auto attached = weak.lock())
            listeners.emplace_back(key, attached->listener);
    }
    for (auto const& [key, listener] : listeners) {
        Attachments().erase(key);
        auto* object = Engine::Object::Find(Engine::ObjectId::FromPacked(std::get<0>(key)));
        if (!object)
            continue;
        // Removing the listener frees the attachment and its handle.
        (void)WithEvent(*object, std::get<1>(key), [&](auto& event) -> Result<void> {
            event.RemoveListener(listener);
            return {};
        });
    }
    // The first pass skipped entries that had already expired; they go here, those of other
    // domains included.
    DropExpired();
}

}

namespace {

// Event data

MonoObject* EventDataObjectOf(int64_t id)
{
    // Id 0 is how the event data writes "no object"; it gives null without a lookup.
    return id ? ProxyOf(Find<Engine::SceneObject>(id)) : nullptr;
}

// EventSystem

MonoObject* EventSystemCurrent()
{
    return ProxyOf(UI::EventSystem::current());
}

Result<MonoObject*> EventSystemSelected(int64_t id)
{
    return ProxyOf(TRY(Live<UI::EventSystem>(id, "EventSystem"))->currentSelectedGameObject());
}

// Object id 0 clears the selection. Another id has to name a live object, otherwise the call ends
// before the selection changes.
Result<void> EventSystemSelect(int64_t id, int64_t object)
{
    auto* events = TRY(Live<UI::EventSystem>(id, "EventSystem"));
    Engine::SceneObject* selected = nullptr;
    if (object != 0)
        selected = TRY(Live<Engine::SceneObject>(object, "SceneObject"));
    events->SetSelectedGameObject(selected);
    return {};
}

Result<bool> EventSystemPointerOver(int64_t id, int32_t pointerId)
{
    return TRY(Live<UI::EventSystem>(id, "EventSystem"))->IsPointerOverGameObject(pointerId);
}

// `which` 0 is the drag threshold and other values the navigation flag, read as 0 or 1;
// EventSystemSetInt uses the same numbering.
Result<int32_t> EventSystemGetInt(int64_t id, int32_t which)
{
    auto* events = TRY(Live<UI::EventSystem>(id, "EventSystem"));
    return which == 0 ? events->pixelDragThreshold : int32_t(events->sendNavigationEvents);
}

Result<void> EventSystemSetInt(int64_t id, int32_t which, int32_t value)
{
    auto* events = TRY(Live<UI::EventSystem>(id, "EventSystem"));
    if (which == 0) {
        if (value < 0)
            return Error::Managed("System.ArgumentOutOfRangeException", "pixelDragThreshold must not be negative");
        events->pixelDragThreshold = value;
    } else {
        events->sendNavigationEvents = value != 0;
    }
    return {};
}

// The hits under a point, as parallel arrays the managed side pairs up.
Result<int32_t> EventSystemRaycast(int64_t id, Vector2 const* position, MonoArray* objects, MonoArray* rects)
{
    auto* events = TRY(Live<UI::EventSystem>(id, "EventSystem"));
    auto hits = events->RaycastAll(*position);
    // Without arrays the call just counts, which lets the caller size them.
    if (!objects || !rects)
        return int32_t(hits.size());
    // With 5 hits and arrays of 3 and 4, three pairs are written and 5 is returned, so the caller
    // can see that it needs more room.
    size_t room = std::min(mono_array_length(objects), mono_array_length(rects));
    for (size_t i = 0; i < hits.size() && i < room; ++i) {
        // Object references go in through the collector's write barrier; the rects are plain
        // values, so the managed element type must have Engine::Rect's layout.
        mono_array_setref(objects, i, ProxyOf(hits[i].gameObject.Get()));
        mono_array_set(rects, Engine::Rect, i, hits[i].screenRect);
    }
    return int32_t(hits.size());
}

}

// Sweeps first, as the map's size would otherwise count attachments whose component has gone.
size_t AttachedUIEventCount()
{
    DropExpired();
    return Attachments().size();
}

namespace Internal {

// The strings name the managed methods, and the native parameters have to match those of the
// managed declarations.
void RegisterUIEventCalls()
{
    InternalCalls::Add<&GetAttached>("Engine.UI.UIEventBase::GetAttached");
    InternalCalls::Add<&Attach>("Engine.UI.UIEventBase::Attach");
    InternalCalls::Add<&InvokeNative>("Engine.UI.UIEventBase::InvokeNative");
    InternalCalls::Add<&NativeListenerCount>("Engine.UI.UIEventBase::GetNativeListenerCount");

    InternalCalls::Add<&EventDataObjectOf>("Engine.UI.BaseEventData::ObjectOf");

    InternalCalls::Add<&EventSystemCurrent>("Engine.UI.EventSystem::GetCurrent");
    InternalCalls::Add<&EventSystemSelected>("Engine.UI.EventSystem::GetSelected");
    InternalCalls::Add<&EventSystemSelect>("Engine.UI.EventSystem::SetSelected");
    InternalCalls::Add<&EventSystemPointerOver>("Engine.UI.EventSystem::IsPointerOver");
    InternalCalls::Add<&EventSystemGetInt>("Engine.UI.EventSystem::GetInt");
    InternalCalls::Add<&EventSystemSetInt>("Engine.UI.EventSystem::SetInt");
    InternalCalls::Add<&EventSystemRaycast>("Engine.UI.EventSystem::RaycastNative");
}

}

}
