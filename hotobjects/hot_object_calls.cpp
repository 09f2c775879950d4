#include "hotobjects/hot_object_calls.h"

#include "hotobjects/class_bind.h"
#include "hotobjects/class_bind_non_component_adapter.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/life_cycle_mgr.h"
#include "hotobjects/loom.h"
#include "hotobjects/managed_string.h"
#include "hotobjects/tools.h"
#include "content/runtime/time_await_helper.h"
#include "content/runtime/value_helper.h"
#include "host/log/managed_error.h"
#include "platform/engine/debug.h"
#include "platform/engine/log_handler.h"
#include "platform/interp/domain.h"
#include "platform/tasks/main_thread.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <cstring>

namespace Velmor::Core {

namespace {

Interp::Domain* CallerDomain()
{
    return Interp::Domain::FromRaw(mono_domain_get());
}

// The managed object of a value, for an internal call's result; null for none.
MonoObject* ResultObject(Interp::Domain& domain, Interp::Value const& value)
{
    if (value.IsNone())
        return nullptr;
    auto instance = domain.ToInstance(value);
    return instance ? instance.Value().Get() : nullptr;
}

Engine::SceneObject* SceneObjectOf(Interp::Domain& domain, MonoObject* proxy)
{
    if (!proxy)
        return nullptr;
    auto id = domain.EngineIdOf(Interp::Instance(proxy));
    return id ? Tools::GetSceneObject(Engine::Object::Find(*id)) : nullptr;
}

void RaiseInvalidOperation(std::string const& message)
{
    mono_runtime_set_pending_exception(mono_get_exception_invalid_operation(message.c_str()), true);
}

// Invokes a managed delegate with no arguments; a managed error comes back as a C++ exception the
// scheduler's and the queue's passes log.
std::function<void()> DelegateAction(Interp::Domain* domain, MonoObject* action)
{
    if (!action || !domain)
        return {};
    return [domain, held = Interp::Instance(action)]() {
        auto called = domain->Invoke(Interp::Value(held), "Invoke");
        if (!called)
            throw Engine::ExceptionCarrier(ToExceptionInfo(called.GetError()));
    };
}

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
    static constexpr int kOrder[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
    for (int i = 0; i < 16; i++)
        guid[i] = id.bytes[size_t(kOrder[i])];
}

Uuid FromGuid(uint8_t const* guid)
{
    static constexpr int kOrder[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
    Uuid id;
    for (int i = 0; i < 16; i++)
        id.bytes[size_t(kOrder[i])] = guid[i];
    return id;
}

void LifeCycleAddTask(MonoObject* action, MonoObject* condition, bool guarded, uint8_t* guid)
{
    auto* domain = CallerDomain();
    auto* scheduler = LifeCycleMgr::Instance();
    if (!scheduler || !domain) {
        RaiseInvalidOperation("the lifecycle scheduler does not exist");
        return;
    }
    auto run = DelegateAction(domain, action);
    Uuid id;
    if (!guarded) {
        id = scheduler->AddUpdateTask(std::move(run));
    } else {
        std::function<bool()> test;
        if (condition) {
            test = [domain, held = Interp::Instance(condition)]() {
                auto called = domain->Invoke(Interp::Value(held), "Invoke");
                if (!called)
                    throw Engine::ExceptionCarrier(ToExceptionInfo(called.GetError()));
                return called.Value().AsBool().value_or(false);
            };
        }
        id = scheduler->AddUpdateTask(std::move(run), std::move(test));
    }
    ToGuid(id, guid);
}

void LifeCycleRemoveTask(uint8_t const* guid)
{
    if (auto* scheduler = LifeCycleMgr::Instance())
        scheduler->RemoveUpdateItem(FromGuid(guid));
}

void LoomQueue(MonoObject* action, float time)
{
    Loom::QueueOnMainThread(DelegateAction(CallerDomain(), action), time);
}

void TimeMgrDelay(int32_t delayInMs, MonoObject* done)
{
    auto run = DelegateAction(CallerDomain(), done);
    Tasks::MainThread::AddTimer(Tasks::Clock::now() + std::chrono::milliseconds(delayInMs), [run = std::move(run)]() {
        if (!run)
            return;
        try {
            run();
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    });
}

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
    Tasks::Adopt(AfterAwaitTime(time, DelegateAction(CallerDomain(), done)));
}

float ValueHelperGetMinValue(float value1, float value2)
{
    return Tolva::ValueHelper::GetMinValue(value1, value2);
}

bool ToolsCanAssignTo(MonoObject* instance, MonoString* typeName)
{
    auto* domain = CallerDomain();
    if (!domain || !instance)
        return false;
    return Tools::CanAssignTo(Interp::Instance(instance), domain->FindType(ManagedString::ToUtf8(typeName)));
}

void ToolsDestroyHotComponent(MonoObject* gameObject, MonoObject* instance)
{
    auto* domain = CallerDomain();
    if (!domain)
        return;
    Tools::DestroyHotComponent(SceneObjectOf(*domain, gameObject), Interp::Instance(instance));
}

MonoObject* ToolsGetHotComponent(MonoObject* gameObject, MonoString* typeName, bool inChildren)
{
    auto* domain = CallerDomain();
    if (!domain)
        return nullptr;
    auto* object = SceneObjectOf(*domain, gameObject);
    std::string name = ManagedString::ToUtf8(typeName);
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
    auto* object = Tools::FindGOForHotClass(Interp::Instance(instance));
    return object ? ResultObject(*domain, Interp::Value(object->GetId())) : nullptr;
}

MonoObject* ToolsInvokeHotMethod(MonoString* typeName, MonoString* methodName, MonoObject* instance, MonoObject* args)
{
    auto* domain = CallerDomain();
    if (!domain)
        return nullptr;
    std::vector<Interp::Value> arguments;
    if (args) {
        auto elements = domain->ArrayElements(Interp::Value(Interp::Instance(args)));
        if (elements)
            arguments = std::move(elements).Value();
    }
    Interp::Value target = instance ? Interp::Value(Interp::Instance(instance)) : Interp::Value();
    auto result = instance || !arguments.empty()
        ? Tools::InvokeHotMethod(ManagedString::ToUtf8(typeName), ManagedString::ToUtf8(methodName), target, arguments)
        : Tools::InvokeHotMethod(ManagedString::ToUtf8(typeName), ManagedString::ToUtf8(methodName));
    if (!result) {
        RaiseInvalidOperation(result.GetError().FullText());
        return nullptr;
    }
    return ResultObject(*domain, result.Value());
}

int64_t ToolsTimeStamp()
{
    return Tools::TimeStamp();
}

MonoString* ToolsDisplaySize(float speed)
{
    return ManagedString::New(Tools::GetDisplaySize(speed));
}

ClassBind* BindOf(MonoObject* proxy)
{
    auto* domain = CallerDomain();
    if (!domain || !proxy)
        return nullptr;
    auto id = domain->EngineIdOf(Interp::Instance(proxy));
    return id ? dynamic_cast<ClassBind*>(Engine::Object::Find(*id)) : nullptr;
}

// The record at `index`, or null (with the managed error raised) for a gone binding or a bad index.
ClassData* RecordOf(MonoObject* proxy, int32_t index, bool allowEmpty = false)
{
    auto* bind = BindOf(proxy);
    if (!bind) {
        mono_runtime_set_pending_exception(mono_get_exception_null_reference(), true);
        return nullptr;
    }
    if (index < 0 || size_t(index) >= bind->scriptsToBind.size()) {
        mono_runtime_set_pending_exception(mono_get_exception_index_out_of_range(), true);
        return nullptr;
    }
    auto& record = bind->scriptsToBind[size_t(index)];
    if (!record && !allowEmpty)
        mono_runtime_set_pending_exception(mono_get_exception_null_reference(), true);
    return record ? &*record : nullptr;
}

int32_t ClassBindRecordCount(MonoObject* proxy)
{
    auto* bind = BindOf(proxy);
    return bind ? int32_t(bind->scriptsToBind.size()) : 0;
}

// which: 0 the namespace, 1 the class name, -1 a probe that is null for an empty record.
MonoString* ClassBindGetText(MonoObject* proxy, int32_t index, int32_t which)
{
    auto* record = RecordOf(proxy, index, which < 0);
    if (!record)
        return nullptr;
    return ManagedString::New(which == 0 ? record->classNamespace : which == 1 ? record->className : std::string());
}

void ClassBindSetText(MonoObject* proxy, int32_t index, int32_t which, MonoString* value)
{
    if (auto* record = RecordOf(proxy, index))
        (which == 0 ? record->classNamespace : record->className) = ManagedString::ToUtf8(value);
}

bool ClassBindGetActiveAfter(MonoObject* proxy, int32_t index)
{
    auto* record = RecordOf(proxy, index);
    return record && record->activeAfter;
}

void ClassBindSetActiveAfter(MonoObject* proxy, int32_t index, bool value)
{
    if (auto* record = RecordOf(proxy, index))
        record->activeAfter = value;
}

MonoObject* ClassBindAddClass(MonoObject* proxy, int32_t index)
{
    auto* record = RecordOf(proxy, index);
    auto* bind = BindOf(proxy);
    if (!record || !bind)
        return nullptr;
    try {
        auto instance = bind->AddClass(*record);
        return instance.Get();
    } catch (std::exception const& error) {
        RaiseInvalidOperation(error.what());
        return nullptr;
    }
}

void ClassBindActive(MonoObject* proxy, int32_t index)
{
    auto* record = RecordOf(proxy, index);
    if (auto* bind = BindOf(proxy); record && bind)
        bind->Active(*record);
}

void ClassBindBindSelf(MonoObject* proxy)
{
    if (auto* bind = BindOf(proxy))
        bind->BindSelf();
}

void Add(char const* name, void const* function)
{
    mono_add_internal_call(name, function);
}

}

void RegisterHotObjectCalls()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Add("Velmor.Core.LifeCycleMgr::GetInstanceNative", reinterpret_cast<void const*>(&LifeCycleInstance));
    Add("Velmor.Core.LifeCycleMgr::AddUpdateTaskNative", reinterpret_cast<void const*>(&LifeCycleAddTask));
    Add("Velmor.Core.LifeCycleMgr::RemoveUpdateTaskNative", reinterpret_cast<void const*>(&LifeCycleRemoveTask));
    Add("Velmor.Core.Loom::QueueNative", reinterpret_cast<void const*>(&LoomQueue));
    Add("Velmor.Core.TimeMgr::DelayNative", reinterpret_cast<void const*>(&TimeMgrDelay));
    Add("Tolva.TimeAwaitHelper::AwaitTimeNative", reinterpret_cast<void const*>(&TimeAwaitHelperAwaitTime));
    Add("Tolva.ValueHelper::GetMinValueNative", reinterpret_cast<void const*>(&ValueHelperGetMinValue));
    Add("Velmor.Core.Tools::CanAssignToNative", reinterpret_cast<void const*>(&ToolsCanAssignTo));
    Add("Velmor.Core.Tools::DestroyHotComponentNative", reinterpret_cast<void const*>(&ToolsDestroyHotComponent));
    Add("Velmor.Core.Tools::GetHotComponentNative", reinterpret_cast<void const*>(&ToolsGetHotComponent));
    Add("Velmor.Core.Tools::FindGOForHotClassNative", reinterpret_cast<void const*>(&ToolsFindGO));
    Add("Velmor.Core.Tools::InvokeHotMethodNative", reinterpret_cast<void const*>(&ToolsInvokeHotMethod));
    Add("Velmor.Core.Tools::TimeStampNative", reinterpret_cast<void const*>(&ToolsTimeStamp));
    Add("Velmor.Core.Tools::GetDisplaySizeNative", reinterpret_cast<void const*>(&ToolsDisplaySize));
    Add("Velmor.Core.ClassBind::RecordCount", reinterpret_cast<void const*>(&ClassBindRecordCount));
    Add("Velmor.Core.ClassBind::GetRecordText", reinterpret_cast<void const*>(&ClassBindGetText));
    Add("Velmor.Core.ClassBind::SetRecordText", reinterpret_cast<void const*>(&ClassBindSetText));
    Add("Velmor.Core.ClassBind::GetActiveAfter", reinterpret_cast<void const*>(&ClassBindGetActiveAfter));
    Add("Velmor.Core.ClassBind::SetActiveAfter", reinterpret_cast<void const*>(&ClassBindSetActiveAfter));
    Add("Velmor.Core.ClassBind::AddClassNative", reinterpret_cast<void const*>(&ClassBindAddClass));
    Add("Velmor.Core.ClassBind::ActiveNative", reinterpret_cast<void const*>(&ClassBindActive));
    Add("Velmor.Core.ClassBind::BindSelfNative", reinterpret_cast<void const*>(&ClassBindBindSelf));
}

void RegisterHotObjectComponentTypes()
{
    ClassBind::RegisterComponentType();
}

Interp::Result<void> RegisterHotObjectAdaptors(Interp::Domain& domain)
{
    TRY(domain.RegisterCrossBindingAdaptor(std::make_shared<ComponentAdapter>()));
    return domain.RegisterCrossBindingAdaptor(std::make_shared<ClassBindNonComponentAdapter>());
}

}
