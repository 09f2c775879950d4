#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Interp {

class Domain;

// Generated binding initialisers, found by name: a binding generator's output registers its
// `Initialize` under its full type name ("Ostrel.Runtime.Generated.CLRBindings"), and the
// registration discovery runs it for each new domain when it is present. Process-wide; main thread.
class BindingInitializer {
public:
    using Initialize = std::function<void(Domain& domain)>;

    // Registers (or replaces) the initialiser of that name.
    static void Register(std::string name, Initialize initialize);
    static void Unregister(std::string_view name);
    // The initialiser of that name, or null.
    static Initialize const* Find(std::string_view name);
    // Runs the initialiser of that name for `domain`; false, and nothing run, when there is none.
    static bool RunIfPresent(std::string_view name, Domain& domain);
};

}
