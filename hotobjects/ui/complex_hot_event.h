#pragma once

#include "hotobjects/ui/hot_event_base.h"
#include "hotobjects/ui/parameter.h"

#include <optional>
#include <string>
#include <vector>

namespace Velmor::Pro::Runtime::Core {

// A descriptor of any method with one configured argument per method parameter. Main thread.
class ComplexHotEvent : public HotEventBase {
public:
    // Argument texts of the older stored form; CheckVal moves them into complexParameters.
    std::optional<std::vector<std::string>> parameters;
    // In parameter order; an entry may be empty (none).
    std::vector<std::optional<Parameter>> complexParameters;

    // Copies each older text into the value of the entry at its index, then drops the old list.
    void CheckVal();
    // CheckParam.
    void UpdateVal();
    // Gives each entry without a type the type of the method's parameter at its index, then
    // CheckParam.
    void SetType();
    // Matches the entries to the method's parameters: an entry whose type keeps its full name only
    // takes the parameter's name (its value stays); others are replaced by a fresh entry; missing
    // ones are appended, extra ones cut. Nothing when the class or the method is not named.
    void CheckParam() override;
};

}
