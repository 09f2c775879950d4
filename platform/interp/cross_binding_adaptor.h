#pragma once

#include <string>

namespace Interp {

// A host class that lets interpreted classes derive from a binding type: the interpreted object is
// carried by a host object of the adaptor's kind. The bridge only keeps the registry; the host's
// adaptors make the carriers.
class CrossBindingAdaptor {
public:
    virtual ~CrossBindingAdaptor() = default;
    // Full name of the binding type interpreted classes derive from ("Engine.ScriptComponent").
    virtual std::string BaseTypeName() const = 0;
    // Name of the host carrier type, for messages ("ComponentAdapter.Adaptor").
    virtual std::string AdaptorTypeName() const = 0;
};

}
