#pragma once

#include "platform/interp/assembly.h"
#include "platform/interp/fwd.h"
#include "platform/interp/type.h"

#include <string_view>
#include <vector>

namespace Interp {

// A domain's hot assemblies and the types they hold. Main thread.
class HotAssemblies {
public:
    void Add(Assembly assembly) { _assemblies.push_back(assembly); }
    // In load order.
    std::vector<Assembly> const& All() const { return _assemblies; }
    // The loaded assembly of an image, or none.
    Assembly WithImage(MonoImage* image) const;
    // Every type, in load and definition order. Listed on first use: a boot that never asks does not
    // load every class of a large assembly.
    std::vector<Type> const& Types() const;
    // A type by full name, the last loaded assembly first; none when no hot assembly has it.
    Type Find(std::string_view fullName) const;

private:
    std::vector<Assembly> _assemblies;
    mutable std::vector<Type> _types;
    // How many assemblies _types lists.
    mutable size_t _listed = 0;
};

}
