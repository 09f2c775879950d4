#pragma once

#include "platform/interp/cross_binding_adaptor.h"
#include "platform/interp/fwd.h"
#include "platform/interp/result.h"
#include "platform/interp/type.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Interp {

// A domain's cross-binding adaptors, by the binding type each adapts. Main thread.
class CrossBindingAdaptors {
public:
    // Adds `adaptor` for `base`; refuses a type that already has one.
    Result<void> Register(Type base, std::shared_ptr<CrossBindingAdaptor> adaptor);
    // The adaptor of `type` or of its nearest base with one; null when none.
    CrossBindingAdaptor* Find(Type type) const;
    // Every adaptor registered, in order.
    std::vector<std::shared_ptr<CrossBindingAdaptor>> const& All() const { return _adaptors; }

private:
    std::vector<std::shared_ptr<CrossBindingAdaptor>> _adaptors;
    std::unordered_map<MonoClass*, CrossBindingAdaptor*> _byType;
};

}
