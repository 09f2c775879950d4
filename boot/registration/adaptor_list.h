#pragma once

#include "platform/interp/cross_binding_adaptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// The host's cross-binding adaptors in registration order: the hot-object services' two carriers and
// the bridge's own three (iterator, exception, asynchronous state machine) are built in; tools or
// tests may add more after the others. The serialisation libraries' adaptors and the sample adaptors have no place:
// this host ships neither those libraries nor the samples' base classes. Main thread.
class AdaptorList {
public:
    using Factory = std::shared_ptr<Interp::CrossBindingAdaptor> (*)();

    struct Entry {
        std::string name;
        Factory create = nullptr; // null: the slot is left out
    };

    // The slots in order: "ComponentAdapter", "IteratorAdapter", "ExceptionAdapter",
    // "AsyncStateMachineAdapter", "ClassBindNonComponentAdapter", then added ones.
    static std::vector<Entry> Entries();
    // Fills a named slot (or adds the name at the end); returns the previous factory.
    static Factory SetAdaptor(std::string_view name, Factory create);
    // Back to the built-in adaptors (tests).
    static void Reset();
};

}
