/*
 * Looks up a domain's hot assemblies by image, finds types by name and lists the types lazily.
 */
#include "platform/interp/hot_assemblies.h"

namespace Interp {

Assembly HotAssemblies::WithImage(MonoImage* image) const
{
    for (Assembly const& assembly : _assemblies) {
        if (assembly.Image() == image)
            return assembly;
    }
    return {};
}

std::vector<Type> const& HotAssemblies::Types() const
{
    // Resumes where the last call stopped, so assemblies added since are appended and listed ones
    // are not read again.
    for (; _listed < _assemblies.size(); _listed++) {
        for (Type type : _assemblies[_listed].Types())
            _types.push_back(type);
    }
    return _types;
}

Type HotAssemblies::Find(std::string_view fullName) const
{
    for (auto it = _assemblies.rbegin(); it != _assemblies.rend(); ++it) {
        if (Type type = it->FindType(fullName))
            return type;
    }
    return {};
}

}
