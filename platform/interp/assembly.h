#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/type.h"

#include <string>
#include <vector>

namespace Interp {

// A loaded assembly. Valid while a domain that loaded it is loaded; a hot assembly's image, and so its
// types, stay open for the process (a later domain may load the same build).
class Assembly {
public:
    Assembly() = default;
    explicit Assembly(MonoAssembly* assembly)
        : _assembly(assembly)
    {
    }
    // Mono's assembly and its image; none for no assembly.
    MonoAssembly* Raw() const { return _assembly; }
    MonoImage* Image() const;
    bool IsNone() const { return _assembly == nullptr; }

    // The assembly's simple name ("HotUpdateScripts").
    std::string Name() const;
    // The display name: simple name, version, culture and public key token
    // ("Engine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null").
    std::string FullName() const;
    // Every type it defines, in definition order (nested types included, the <Module> type left out).
    std::vector<Type> const& Types() const;
    // The type of that full name, or none.
    Type FindType(std::string_view fullName) const;

    friend bool operator==(Assembly a, Assembly b) { return a._assembly == b._assembly; }

private:
    MonoAssembly* _assembly = nullptr;
};

}
