/*
 * Offers the classes and methods an editing tool can choose for a descriptor, and clears a choice
 * that has to be made again. Methods filters through the virtual MethodRequirement, which the
 * value-event descriptors narrow to methods taking their one value.
 */
#include "hotobjects/ui/hot_event_base.h"

#include "hotobjects/class_bind.h"
#include "hotobjects/tools.h"

namespace Velmor::Pro::Runtime::Core {

using Velmor::Core::Tools;

namespace {

// The count is tested first, so types[0] is read only when it exists. For "System.Int32" a method
// taking (int) passes, (int, int) fails on the count and (long) on the name.
bool TakesOne(Interp::Method method, std::string_view typeName)
{
    auto types = method.ParameterTypes();
    return types.size() == 1 && Tools::GetRealType(types[0]).FullName() == typeName;
}

}

std::vector<std::string> HotEventBase::Classes() const
{
    std::vector<std::string> names;
    if (auto* bind = classBind.Get()) {
        for (auto const& record : bind->scriptsToBind) {
            if (record)
                names.push_back(record->GetClassTypeName());
        }
    }
    return names;
}

std::vector<std::string> HotEventBase::Methods() const
{
    std::vector<std::string> names;
    if (className.empty())
        return names;
    Interp::Type type = Tools::GetHotILType(className);
    if (!type)
        return names;
    for (Interp::Method method : type.Methods(Interp::MemberScope::Declared)) {
        if (method.IsConstructor() || method.GenericArity() > 0 || !MethodRequirement(method))
            continue;
        // Overloads are added one by one, so the same name can appear more than once.
        names.push_back(method.Name());
    }
    return names;
}

bool HotEventBase::MethodRequirement(Interp::Method) const
{
    return true;
}

void HotEventBase::Refresh()
{
    RefreshMethod();
    className.clear();
}

void HotEventBase::RefreshMethod()
{
    if (auto* bind = classBind.Get())
        sceneObject = bind->gameObject();
    methodName.clear();
}

bool DropdownHotEvent::MethodRequirement(Interp::Method method) const
{
    return TakesOne(method, "System.Int32");
}

bool InputFieldHotEvent::MethodRequirement(Interp::Method method) const
{
    return TakesOne(method, "System.String");
}

bool SliderHotEvent::MethodRequirement(Interp::Method method) const
{
    return TakesOne(method, "System.Single");
}

bool ToggleHotEvent::MethodRequirement(Interp::Method method) const
{
    return TakesOne(method, "System.Boolean");
}

}
