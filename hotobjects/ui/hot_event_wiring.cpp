/*
 * Turns a stored descriptor into a callable target with its arguments, and makes the call when the
 * UI event fires. WaitForBinding holds the wiring back while the class binding exists; FindTarget
 * then picks the interpreted instance on the descriptor's scene object, which HasMethod and
 * ConfiguredArguments build on. HotTarget::Invoke uses the result later. A wrong class or method
 * name is logged and yields no target or false, while a bad argument is logged and replaced by a
 * default.
 */
#include "hotobjects/ui/hot_event_wiring.h"

#include "content/runtime/time_mgr.h"
#include "host/hotcode/app_domain.h"
#include "host/log/log.h"
#include "host/log/managed_error.h"
#include "hotobjects/class_bind.h"
#include "hotobjects/hot_carrier.h"
#include "hotobjects/tools.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"

namespace Velmor::Pro::Runtime::UI {

using Velmor::Core::Tools;

namespace {

std::string Where(Engine::Component& owner, std::string_view field)
{
    return std::string(owner.TypeName()) + " of " + owner.gameObject()->name + ": " + std::string(field) + ": ";
}

// The managed type of a value, as GetType() reports it; none for none.
Interp::Type TypeOfValue(Interp::Value const& value)
{
    auto* domain = Velmor::Core::AppDomain::Current();
    if (!domain || value.IsNone())
        return {};
    auto boxed = domain->ToInstance(value);
    return boxed && !boxed.Value().IsNone() ? boxed.Value().GetType() : Interp::Type();
}

// What a slot set to none passes: a value type cannot be null, so it gets its default, as a
// reflection call would give it.
Interp::Value NoneFor(Interp::Type type)
{
    // Tested before IsPrimitive, which holds for a boolean too and would give it an int32 zero.
    if (type.FullName() == "System.Boolean")
        return Interp::Value(false);
    if (type.IsPrimitive() || type.IsEnum())
        return Interp::Value(int32_t(0));
    return Interp::Value();
}

// The opening half of an error text, ending in a comma; ConfiguredArguments appends what went
// wrong and what is passed instead.
std::string Format(std::string_view objectName, std::string_view site, std::string_view method, std::string_view parameter)
{
    return "对" + std::string(objectName) + "的" + std::string(site) + "添加" + std::string(method) + "方法出错：该方法配置的" + std::string(parameter) + "参数有问题，";
}

}

void HotTarget::Invoke(std::span<Interp::Value const> arguments, Engine::Object* context) const
{
    // The target's object went: its listener stays with the UI component but calls nothing.
    if (!carrier)
        return;
    auto called = Tools::InvokeHotMethod(className, methodName, Interp::Value(instance), arguments);
    // A failed call is logged here and its error goes no further, since Invoke returns nothing.
    if (!called)
        Engine::Debug::LogException(Velmor::Core::ToExceptionInfo(called.GetError()), context);
}

Tasks::Task<bool> WaitForBinding(Engine::Ref<Engine::Object> owner, Engine::Ref<Velmor::Core::ClassBind> binding)
{
    // The binding's reference testing false is the signal to go on; one that is empty from the
    // start causes no wait. The owner is tested after each delay because it can be destroyed
    // meanwhile, and then the result is false.
    while (binding) {
        co_await Velmor::Core::TimeMgr::Delay(1);
        if (!owner)
            co_return false;
    }
    co_return bool(owner);
}

std::optional<HotTarget> FindTarget(Core::HotEventBase const& descriptor, Engine::Component& owner, std::string_view field)
{
    auto* object = descriptor.sceneObject.Get();
    if (!object || descriptor.className.empty() || descriptor.methodName.empty())
        return std::nullopt;
    auto* domain = Velmor::Core::AppDomain::Current();
    if (!domain)
        return std::nullopt;
    Interp::Type type = domain->FindHotType(descriptor.className);
    // An unknown class name is the one dead end logged here; an unset object or name, a missing
    // domain and an object without a matching instance return no target silently.
    if (!type) {
        Engine::Debug::LogError(Where(owner, field) + "className \"" + descriptor.className + "\" is not a class of the hot assembly; the event is not wired", &owner);
        return std::nullopt;
    }
    auto instances = Tools::GetHotComponent(object, type);
    if (instances.empty())
        return std::nullopt;
    HotTarget target { descriptor.className, descriptor.methodName, instances.front(), {} };
    // The instance alone does not tell which component holds it, so the carriers are searched for
    // the same one. Invoke calls nothing while carrier is empty, so a target left without one
    // stays silent.
    for (auto* component : object->GetAllComponents()) {
        auto* carrier = dynamic_cast<Velmor::Core::IHotCarrier*>(component);
        if (carrier && carrier->HotInstance() == target.instance) {
            target.carrier = component;
            break;
        }
    }
    return target;
}

bool HasMethod(HotTarget const& target, size_t argumentCount, Engine::Component& owner, std::string_view field)
{
    auto* domain = Velmor::Core::AppDomain::Current();
    Interp::Type type = domain ? domain->FindType(target.className) : Interp::Type();
    // The lookup is by name and parameter count only, so parameter types that differ do not show
    // up here.
    if (type && type.FindMethod(target.methodName, int(argumentCount)))
        return true;
    Engine::Debug::LogError(Where(owner, field) + "methodName \"" + target.methodName + "\" is not a method of " + target.className + " with "
            + std::to_string(argumentCount) + (argumentCount == 1 ? " parameter" : " parameters") + "; the event is not wired",
        &owner);
    return false;
}

std::vector<Interp::Value> ConfiguredArguments(Core::ComplexHotEvent& descriptor, Interp::Instance const& instance,
    std::string_view objectName, std::string_view site)
{
    // Without entries nothing is passed and no warning appears, even when the method has
    // parameters.
    if (descriptor.complexParameters.empty())
        return {};
    auto parameters = Tools::GetHotMethodParams(instance.GetType(), descriptor.methodName).value_or(std::vector<Tools::ParameterInfo> {});
    size_t configured = descriptor.complexParameters.size();
    std::string counts = descriptor.methodName + "的参数共" + std::to_string(parameters.size()) + "个，面板下";
    if (configured < parameters.size())
        Velmor::Core::Log::PrintWarning(counts + "仅配置了" + std::to_string(configured) + "个，可能会出错");
    else if (configured > parameters.size())
        Velmor::Core::Log::PrintWarning(counts + "配置了" + std::to_string(configured) + "个，将忽略多出来的参数");

    // Sized by the method, not by the configuration: with three parameters and two entries, index
    // 2 takes the out-of-range error below and gets its default; with four entries the fourth is
    // not read.
    std::vector<Interp::Value> arguments(parameters.size());
    for (size_t i = 0; i < parameters.size(); i++) {
        auto const& parameter = parameters[i];
        std::string prefix = Format(objectName, site, descriptor.methodName, parameter.name);
        Interp::Type real = Tools::GetRealType(parameter.type);
        Interp::Result<Interp::Value> value = Interp::Value();
        if (i >= configured)
            value = Interp::Error::Managed("System.ArgumentOutOfRangeException", "Index was out of range. Must be non-negative and less than the size of the collection.\nParameter name: index");
        else if (!descriptor.complexParameters[i])
            value = Interp::Error::Managed("System.NullReferenceException", "Object reference not set to an instance of an object");
        else {
            // The entry takes the method's present parameter type before its value is read; this
            // changes the descriptor itself.
            descriptor.complexParameters[i]->SetType(real);
            value = descriptor.complexParameters[i]->GetVal();
        }
        // Stored before the checks, so both continue paths below leave the default in place.
        arguments[i] = NoneFor(real);
        if (!value) {
            Engine::Debug::LogException(Velmor::Core::ToExceptionInfo(value.GetError()));
            Engine::Debug::LogError(prefix + "自动将该参数赋值为null");
            continue;
        }
        Interp::Value slot = std::move(value).Value();
        Interp::Type got = TypeOfValue(slot);
        // A value of a derived class (the RectTransform of a Transform parameter) fits as well.
        bool fits = got && (got == real || (!real.IsValueType() && real.IsAssignableFrom(got)));
        // An enum slot is passed on even when its type differs or is unknown. A none for a
        // reference type has no type, so it is logged and stays none.
        if (!fits && !real.IsEnum()) {
            Engine::Debug::LogError(prefix + "应该是" + real.FullName() + "，配置的值是" + (got ? got.FullName() : std::string("null")) + "，自动将参数赋值为null");
            continue;
        }
        arguments[i] = std::move(slot);
    }
    return arguments;
}

}
