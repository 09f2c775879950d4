/*
 * Keeps a domain's adaptors in a vector that owns them and a map by class that finds them,
 * climbing from a type to its bases.
 */
#include "platform/interp/cross_binding_adaptors.h"

namespace Interp {

Result<void> CrossBindingAdaptors::Register(Type base, std::shared_ptr<CrossBindingAdaptor> adaptor)
{
    if (_byType.contains(base.Raw()))
        return Error::Managed("System.InvalidOperationException", "the type " + base.FullName() + " already has an adaptor");
    // The raw pointer must be taken before the move below empties `adaptor`.
    _byType[base.Raw()] = adaptor.get();
    _adaptors.push_back(std::move(adaptor));
    return {};
}

CrossBindingAdaptor* CrossBindingAdaptors::Find(Type type) const
{
    for (Type t = type; t; t = t.BaseType()) {
        if (auto it = _byType.find(t.Raw()); it != _byType.end())
            return it->second;
    }
    return nullptr;
}

}
