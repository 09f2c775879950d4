#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/result.h"

#include <any>
#include <functional>
#include <typeindex>
#include <unordered_map>

namespace Interp {

// A domain's delegate converters: how a managed delegate becomes a callback of a given C++ type
// (held in a std::any of that type). Main thread.
class DelegateConvertors {
public:
    using Convertor = std::function<Result<std::any>(Domain&, Value const&)>;
    // Setting a target again replaces its converter.
    void Set(std::type_index target, Convertor convertor) { _byTarget.insert_or_assign(target, std::move(convertor)); }
    // The converter of a target type, or null.
    Convertor const* Find(std::type_index target) const
    {
        auto it = _byTarget.find(target);
        return it == _byTarget.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::type_index, Convertor> _byTarget;
};

}
