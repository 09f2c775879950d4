/*
 * Keeps the configured arguments of a descriptor in step with the parameters of the method it
 * names. CheckVal brings in older stored texts, SetType fills in missing types, and both SetType
 * and UpdateVal end in CheckParam, which does the matching by position.
 */
#include "hotobjects/ui/complex_hot_event.h"

#include "hotobjects/tools.h"

#include <algorithm>

namespace Velmor::Pro::Runtime::Core {

using Velmor::Core::Tools;

namespace {

std::optional<std::vector<Tools::ParameterInfo>> MethodParameters(ComplexHotEvent const& descriptor)
{
    return Tools::GetHotMethodParams(Tools::GetHotType(descriptor.className), descriptor.methodName);
}

}

void ComplexHotEvent::CheckVal()
{
    if (!parameters)
        return;
    // Only indexes that both lists have are copied: with three texts and two entries, the third
    // text is dropped by the reset below.
    size_t count = std::min(parameters->size(), complexParameters.size());
    for (size_t i = 0; i < count; i++) {
        if (complexParameters[i])
            complexParameters[i]->value = (*parameters)[i];
    }
    parameters.reset();
}

void ComplexHotEvent::UpdateVal()
{
    CheckParam();
}

void ComplexHotEvent::SetType()
{
    if (className.empty() || methodName.empty())
        return;
    if (auto method = MethodParameters(*this)) {
        for (size_t i = 0; i < method->size() && i < complexParameters.size(); i++) {
            auto& entry = complexParameters[i];
            // Typing the entry here lets it match in CheckParam, which would otherwise replace an
            // entry without a type name and lose its value.
            if (entry && !entry->ResolvedType())
                entry->SetType(Tools::GetRealType((*method)[i].type));
        }
    }
    CheckParam();
}

void ComplexHotEvent::CheckParam()
{
    if (className.empty() || methodName.empty())
        return;
    auto method = MethodParameters(*this);
    if (!method)
        return;
    for (size_t i = 0; i < method->size(); i++) {
        auto const& info = (*method)[i];
        Interp::Type real = Tools::GetRealType(info.type);
        if (i < complexParameters.size()) {
            auto& entry = complexParameters[i];
            if (entry && !entry->TypeFullName().empty() && entry->TypeFullName() == real.FullName()) {
                entry->name = info.name;
                continue;
            }
        }
        Parameter fresh;
        fresh.SetType(real);
        fresh.name = info.name;
        if (i < complexParameters.size())
            complexParameters[i] = std::move(fresh);
        else
            complexParameters.emplace_back(std::move(fresh));
    }
    // The loop has already appended what was missing, so this can only cut: three entries for a
    // two-parameter method become two.
    complexParameters.resize(method->size());
}

}
