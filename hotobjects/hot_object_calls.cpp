/*
 * Native side of the internal calls that managed code makes into the scheduler, Loom, the timers,
 * Tools and ClassBind. A wrapper typically asks for the calling domain, turns the raw managed
 * pointers into instances or engine objects, forwards to the service and converts the result back.
 * Managed delegates become C++ functions through DelegateAction, and failures that the managed
 * caller should see are returned as Interp::Error. The ClassBind calls address a record by proxy
 * and index and look it up again on every call, so no native pointer is held by managed code.
 * RegisterHotObjectCalls ties the wrappers to their managed names.
 */
#include "hotobjects/hot_object_calls.h"

#include "hotobjects/class_bind.h"
#include "hotobjects/class_bind_non_component_adapter.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/life_cycle_mgr.h"
#include "hotobjects/loom.h"
#include "hotobjects/tools.h"
#include "hotobjects/ui/ui_component_types.h"
#include "content/runtime/time_await_helper.h"
#include "content/runtime/value_helper.h"
#include "host/log/managed_error.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_handler.h"
#include "platform/interp/domain.h"
#include "platform/interp/internal_calls.h"
#include "platform/tasks/main_thread.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

namespace Velmor::Core {

namespace {

Interp::Domain* CallerDomain()
{
    return Interp::Domain::Calling();
}

// The managed object of a value, for an internal call's result; null for none.
MonoObject* ResultObject(Interp::Domain& domain, Interp::Value const& value)
{
    if (value.IsNone())
        return nullptr;
    // A value that cannot be turned into an instance gives null as well, so the managed caller
    // cannot tell a failed conversion from no result.
    auto instance = domain.ToInstance(value);
    return instance ? instance.Value().Get() : nullptr;
}

// Goes from the managed proxy to its engine id and from there to the live object. A null proxy or
// one without an id gives null.
Engine::SceneObject* SceneObjectOf(Interp::Domain& domain, MonoObject* proxy)
{
    if (!proxy)
        return nullptr;
    auto id = domain.EngineIdOf(Interp::Instance(proxy));
    return id ? Tools::GetSceneObject(Engine::Object::Find(*id)) : nullptr;
}

Interp::Error InvalidOperation(std::string message)
{
    return Interp::Error::Managed("System.InvalidOperationException", std::move(message));
}

// Invokes a managed delegate with no arguments; a managed error comes back as a C++ exception the
// scheduler's and the queue's passes log.
std::function<void()> DelegateAction(Interp::Domain* domain, MonoObject* action)
{
    // An empty function stands for a missing delegate or domain. The timer and await paths below
    // test for it before calling, and the scheduler skips an empty action.
    if (!action || !domain)
        return {};
    // The capture is an Interp::Instance and not the raw pointer, because the call happens after
    // the internal call has returned and the collector may have moved the object by then.
    return [domain, held = Interp::Instance(action)]() {
        auto called = domain->Invoke(Interp::Value(held), "Invoke");
        if (!called)
            throw Engine::ExceptionCarrier(ToExceptionInfo(called.GetError()));
    };
}

// The scheduler is handed out as the managed object that belongs to its engine id; null before it
// exists or after it is destroyed.
MonoObject* LifeCycleInstance()
{
    auto* domain = CallerDomain();
    auto* scheduler = LifeCycleMgr::Instance();
    if (!domain || !scheduler)
        return nullptr;
    return ResultObject(*domain, Interp::Value(scheduler->GetId()));
}

// System.Guid in memory: a 32-bit, two 16-bit little-endian fields, then eight bytes.
void ToGuid(Uuid const& id, uint8_t* guid)
{
    // The first three fields are reversed bytewise and the last eight bytes stay. For an id
    // starting 00 11 22 33 44 55 66 77 the output starts 33 22 11 00 55 44 77 66.
    static constexpr int kOrder[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
    for (int i = 0; i < 16; i++)
        guid[i] = id.bytes[size_t(kOrder[i])];
}

Uuid FromGuid(uint8_t const* guid)
{
    // The order only swaps pairs (0 with 3, 1 with 2, 4 with 5, 6 with 7), so it is its own
    // inverse and the same table serves both ways. RemoveUpdateItem depends on this round trip to
    // find the task again.
    static constexpr int kOrder[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
    Uuid id;
    for (int i = 0; i < 16; i++)
        id.bytes[size_t(kOrder[i])] = guid[i];
    return id;
}

// Queues a managed delegate as an update task and writes its id to `guid`, which must have room
// for 16 bytes and is left untouched on an error. A null action still gets a task and an id; its
// turns do nothing.
Interp::Result<void> LifeCycleAddTask(MonoObject* action, MonoObject* condition, bool guarded, uint8_t* guid)
{
    auto* domain = CallerDomain();
    auto* scheduler = LifeCycleMgr::Instance();
    if (!scheduler || !domain)
        return InvalidOperation("the lifecycle scheduler does not exist");
    auto run = DelegateAction(domain, action);
    Uuid id;
    // `guarded` picks the overload, not whether a condition was passed: a guarded task with a null
    // condition gets an empty test, which LifeCycleItem::Condition takes as true.
    if (!guarded) {
        id = scheduler->AddUpdateTask(std::move(run));
    } else {
        std::function<bool()> test;
        if (condition) {
            test = [domain, held = Interp::Instance(condition)]() {
                auto called = domain->Invoke(Interp::Value(held), "Invoke");
                if (!called)
                    throw Engine::ExceptionCarrier(ToExceptionInfo(called.GetError()));
                // A condition that returns something other than a bool counts as false, so the
                // action is passed over this time and the task stays queued.
                return called.Value().AsBool().value_or(false);
            };
        }
        id = scheduler->AddUpdateTask(std::move(run), std::move(test));
    }
    ToGuid(id, guid);
    return {};
}

void LifeCycleRemoveTask(uint8_t const* guid)
{
    // Without a scheduler, or with an id that matches no task, this does nothing, so removing a
    // task twice is harmless.
    if (auto* scheduler = LifeCycleMgr::Instance())
        scheduler->RemoveUpdateItem(FromGuid(guid));
}

// The one call registered with AddAnyThread, so it has to keep to what may be done off the main
// thread: wrap the delegate and hand it to Loom's queue.
void LoomQueue(MonoObject* action, float time)
{
    Loom::QueueOnMainThread(DelegateAction(CallerDomain(), action), time);
}

void TimeMgrDelay(int32_t delayInMs, MonoObject* done)
{
    auto run = DelegateAction(CallerDomain(), done);
    // The deadline is fixed at the call: a delay of 500 is due half a second after Now(). With a
    // null delegate the timer is still added, and its callback returns at once.
    Tasks::MainThread::AddTimer(Tasks::MainThread::Now() + std::chrono::milliseconds(delayInMs), [run = std::move(run)]() {
        if (!run)
            return;
        // Errors of the delegate are logged here and do not travel on into whatever runs the
        // timers.
        try {
            run();
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    });
}

// `run` is taken by value on purpose: it is then part of the coroutine's frame and outlives the
// wait, where a reference would point at the caller's finished expression.
Tasks::Task<> AfterAwaitTime(float time, std::function<void()> run)
{
    co_await Tolva::TimeAwaitHelper::AwaitTime(time);
    if (!run)
        co_return;
    try {
        run();
    } catch (...) {
        Engine::Debug::LogException(std::current_exception());
    }
}

void TimeAwaitHelperAwaitTime(float time, MonoObject* done)
{
    // Nobody awaits this task, so it is handed to Adopt; AfterAwaitTime logs the delegate's errors
    // itself because no caller could receive them.
    Tasks::Adopt(AfterAwaitTime(time, DelegateAction(CallerDomain(), done)));
}

float ValueHelperGetMinValue(float value1, float value2)
{
    return Tolva::ValueHelper::GetMinValue(value1, value2);
}

bool ToolsCanAssignTo(MonoObject* instance, std::string typeName)
{
    auto* domain = CallerDomain();
    if (!domain || !instance)
        return false;
    return Tools::CanAssignTo(Interp::Instance(instance), domain->FindType(typeName));
}

void ToolsDestroyHotComponent(MonoObject* gameObject, MonoObject* instance)
{
    auto* domain = CallerDomain();
    if (!domain)
        return;
    Tools::DestroyHotComponent(SceneObjectOf(*domain, gameObject), Interp::Instance(instance));
}

// Gives the matches as a managed object array, empty when nothing is found. Null means that there
// was no calling domain or that the array could not be created.
MonoObject* ToolsGetHotComponent(MonoObject* gameObject, std::string name, bool inChildren)
{
    auto* domain = CallerDomain();
    if (!domain)
        return nullptr;
    auto* object = SceneObjectOf(*domain, gameObject);
    auto found = inChildren ? Tools::GetHotComponentInChildren(object, name) : Tools::GetHotComponent(object, name);
    std::vector<Interp::Value> values(found.begin(), found.end());
    auto array = domain->CreateArray(domain->FindType("System.Object"), values);
    return array ? array.Value().Get() : nullptr;
}

MonoObject* ToolsFindGO(MonoObject* instance)
{
    auto* domain = CallerDomain();
    if (!domain || !instance)
        return nullptr;
    // Tools works on native scene objects, so the result goes back to managed code by way of its
    // engine id.
    auto* object = Tools::FindGOForHotClass(Interp::Instance(instance));
    return object ? ResultObject(*domain, Interp::Value(object->GetId())) : nullptr;
}

Interp::Result<MonoObject*> ToolsInvokeHotMethod(std::string typeName, std::string methodName, MonoObject* instance, MonoObject* args)
{
    auto* domain = CallerDomain();
    if (!domain)
        return nullptr;
    std::vector<Interp::Value> arguments;
    if (args) {
        // If the elements cannot be read, the error is dropped and the method is called as if no
        // arguments had been given.
        auto elements = domain->ArrayElements(Interp::Value(Interp::Instance(args)));
        if (elements)
            arguments = std::move(elements).Value();
    }
    Interp::Value target = instance ? Interp::Value(Interp::Instance(instance)) : Interp::Value();
    // The short overload is used only with neither an instance nor arguments. A call with
    // arguments but no instance takes the long one with an empty target.
    auto result = instance || !arguments.empty()
        ? Tools::InvokeHotMethod(typeName, methodName, target, arguments)
        : Tools::InvokeHotMethod(typeName, methodName);
    // Whatever went wrong, the managed caller sees an InvalidOperationException; the original
    // error survives only as its text.
    if (!result)
        return InvalidOperation(result.GetError().FullText());
    return ResultObject(*domain, result.Value());
}

int64_t ToolsTimeStamp()
{
    return Tools::TimeStamp();
}

std::string ToolsDisplaySize(float speed)
{
    return Tools::GetDisplaySize(speed);
}

// Null when the proxy has no id, the object is gone, or the id belongs to something that is not a
// ClassBind, since dynamic_cast passes null through.
ClassBind* BindOf(MonoObject* proxy)
{
    auto* domain = CallerDomain();
    if (!domain || !proxy)
        return nullptr;
    auto id = domain->EngineIdOf(Interp::Instance(proxy));
    return id ? dynamic_cast<ClassBind*>(Engine::Object::Find(*id)) : nullptr;
}

// Entries of scriptsToBind can be empty. This says whether a caller takes such an entry as an
// error or wants to be told of it by a null record.
enum class EmptyRecord : uint8_t { Fails, Allowed };

Interp::Error NullReference()
{
    return Interp::Error::Managed("System.NullReferenceException", "Object reference not set to an instance of an object");
}

// The record at `index` (null for an allowed empty one); an error for a gone binding, a bad index or
// an empty record.
Interp::Result<ClassData*> RecordOf(MonoObject* proxy, int32_t index, EmptyRecord empty = EmptyRecord::Fails)
{
    auto* bind = BindOf(proxy);
    if (!bind)
        return NullReference();
    // With three records the valid indices are 0 to 2. The sign is tested first because the cast
    // to size_t would turn a negative index into a huge one.
    if (index < 0 || size_t(index) >= bind->scriptsToBind.size())
        return Interp::Error::Managed("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
    auto& record = bind->scriptsToBind[size_t(index)];
    if (!record && empty == EmptyRecord::Fails)
        return NullReference();
    // Points into the scriptsToBind vector, so it is good only until that vector changes; the
    // callers fetch it anew for each call.
    return record ? &*record : nullptr;
}

// A gone binding counts as 0 records here, while the calls that take an index report a null
// reference for it.
int32_t ClassBindRecordCount(MonoObject* proxy)
{
    auto* bind = BindOf(proxy);
    return bind ? int32_t(bind->scriptsToBind.size()) : 0;
}

// which: 0 the namespace, 1 the class name, -1 a probe that is null for an empty record.
Interp::Result<std::optional<std::string>> ClassBindGetText(MonoObject* proxy, int32_t index, int32_t which)
{
    // The probe (-1) has two good outcomes: no text for an empty record and an empty string for a
    // filled one. With 0 or 1 an empty record is an error instead.
    auto* record = TRY(RecordOf(proxy, index, which < 0 ? EmptyRecord::Allowed : EmptyRecord::Fails));
    if (!record)
        return std::optional<std::string>();
    return std::optional<std::string>(which == 0 ? record->classNamespace : which == 1 ? record->className : std::string());
}

// Only 0 writes the namespace; any other value of `which` writes the class name, so the probe
// value must not be passed here.
Interp::Result<void> ClassBindSetText(MonoObject* proxy, int32_t index, int32_t which, std::string value)
{
    auto* record = TRY(RecordOf(proxy, index));
    (which == 0 ? record->classNamespace : record->className) = std::move(value);
    return {};
}

Interp::Result<bool> ClassBindGetActiveAfter(MonoObject* proxy, int32_t index)
{
    return TRY(RecordOf(proxy, index))->activeAfter;
}

Interp::Result<void> ClassBindSetActiveAfter(MonoObject* proxy, int32_t index, bool value)
{
    TRY(RecordOf(proxy, index))->activeAfter = value;
    return {};
}

Interp::Result<MonoObject*> ClassBindAddClass(MonoObject* proxy, int32_t index)
{
    auto* record = TRY(RecordOf(proxy, index));
    try {
        // RecordOf succeeded just before, so the second lookup finds the same binding. A C++
        // exception is turned into a managed error here so that it does not unwind through the
        // runtime's frames.
        return BindOf(proxy)->AddClass(*record).Get();
    } catch (std::exception const& error) {
        return InvalidOperation(error.what());
    }
}

Interp::Result<void> ClassBindActive(MonoObject* proxy, int32_t index)
{
    BindOf(proxy)->Active(*TRY(RecordOf(proxy, index)));
    return {};
}

void ClassBindBindSelf(MonoObject* proxy)
{
    if (auto* bind = BindOf(proxy))
        bind->BindSelf();
}

}

// Each name is the managed type, "::" and the method, and has to match the managed declaration
// exactly. A wrapper's signature must fit its declaration too, so change both together.
void RegisterHotObjectCalls()
{
    using Interp::InternalCalls;
    InternalCalls::Add<&LifeCycleInstance>("Velmor.Core.LifeCycleMgr::GetInstanceNative");
    InternalCalls::Add<&LifeCycleAddTask>("Velmor.Core.LifeCycleMgr::AddUpdateTaskNative");
    InternalCalls::Add<&LifeCycleRemoveTask>("Velmor.Core.LifeCycleMgr::RemoveUpdateTaskNative");
    InternalCalls::AddAnyThread<&LoomQueue>("Velmor.Core.Loom::QueueNative");
    InternalCalls::Add<&TimeMgrDelay>("Velmor.Core.TimeMgr::DelayNative");
    InternalCalls::Add<&TimeAwaitHelperAwaitTime>("Tolva.TimeAwaitHelper::AwaitTimeNative");
    InternalCalls::Add<&ValueHelperGetMinValue>("Tolva.ValueHelper::GetMinValueNative");
    InternalCalls::Add<&ToolsCanAssignTo>("Velmor.Core.Tools::CanAssignToNative");
    InternalCalls::Add<&ToolsDestroyHotComponent>("Velmor.Core.Tools::DestroyHotComponentNative");
    InternalCalls::Add<&ToolsGetHotComponent>("Velmor.Core.Tools::GetHotComponentNative");
    InternalCalls::Add<&ToolsFindGO>("Velmor.Core.Tools::FindGOForHotClassNative");
    InternalCalls::Add<&ToolsInvokeHotMethod>("Velmor.Core.Tools::InvokeHotMethodNative");
    InternalCalls::Add<&ToolsTimeStamp>("Velmor.Core.Tools::TimeStampNative");
    InternalCalls::Add<&ToolsDisplaySize>("Velmor.Core.Tools::GetDisplaySizeNative");
    InternalCalls::Add<&ClassBindRecordCount>("Velmor.Core.ClassBind::RecordCount");
    InternalCalls::Add<&ClassBindGetText>("Velmor.Core.ClassBind::GetRecordText");
    InternalCalls::Add<&ClassBindSetText>("Velmor.Core.ClassBind::SetRecordText");
    InternalCalls::Add<&ClassBindGetActiveAfter>("Velmor.Core.ClassBind::GetActiveAfter");
    InternalCalls::Add<&ClassBindSetActiveAfter>("Velmor.Core.ClassBind::SetActiveAfter");
    InternalCalls::Add<&ClassBindAddClass>("Velmor.Core.ClassBind::AddClassNative");
    InternalCalls::Add<&ClassBindActive>("Velmor.Core.ClassBind::ActiveNative");
    InternalCalls::Add<&ClassBindBindSelf>("Velmor.Core.ClassBind::BindSelfNative");
}

void RegisterHotObjectComponentTypes()
{
    ClassBind::RegisterComponentType();
    Pro::Runtime::UI::RegisterUIComponentTypes();
}

}
