#include "host/hotcode/const_mgr.h"

#include "platform/core/verify.h"
#include "platform/interp/domain.h"

#include <optional>

namespace Velmor::Core {

namespace {

struct TypeTables {
    std::vector<Interp::Type> numTypes;
    std::vector<Interp::Type> systemTypes;
    std::vector<Interp::Type> builtInTypes;
    std::vector<Interp::Type> engineTypes;
};

template<size_t N>
std::vector<Interp::Type> Resolved(Interp::Domain const& domain, std::array<std::string_view, N> const& names)
{
    std::vector<Interp::Type> types;
    for (auto name : names) {
        Interp::Type type = domain.FindType(name);
        VERIFY(type, "a type of ConstMgr's tables is missing from the libraries");
        types.push_back(type);
    }
    return types;
}

TypeTables const* Tables()
{
    static std::optional<TypeTables> tables;
    if (tables)
        return &*tables;
    // Without a domain the optional stays empty, so a later call tries again instead of keeping
    // empty tables for good.
    Interp::Domain const* domain = Interp::Domain::Current();
    if (!domain)
        return nullptr;
    tables.emplace();
    tables->numTypes = Resolved(*domain, ConstMgr::NumTypeNames);
    tables->systemTypes = Resolved(*domain, ConstMgr::SystemTypeNames);
    tables->builtInTypes = Resolved(*domain, ConstMgr::BuiltInTypeNames);
    for (Interp::Assembly const& assembly : domain->BindingAssemblies()) {
        // A substring test on the full name, so one match anywhere in it takes in all types of
        // that assembly.
        if (assembly.FullName().find(ConstMgr::EngineProductName) == std::string::npos)
            continue;
        auto const& types = assembly.Types();
        tables->engineTypes.insert(tables->engineTypes.end(), types.begin(), types.end());
    }
    return &*tables;
}

// The member pointer selects the vector. The span points into the static tables, which are not
// changed once filled, so callers may keep it.
std::span<Interp::Type const> Table(std::vector<Interp::Type> TypeTables::*table)
{
    TypeTables const* tables = Tables();
    if (!tables)
        return {};
    return (tables->*table);
}

}

// A function-local static is built on first use, so this also works when called during the
// initialization of other statics.
std::vector<uint8_t> const& ConstMgr::NullBytes()
{
    static std::vector<uint8_t> const empty;
    return empty;
}

std::vector<Interp::Value> const& ConstMgr::NullObjects()
{
    static std::vector<Interp::Value> const empty;
    return empty;
}

std::span<Interp::Type const> ConstMgr::NumTypes()
{
    return Table(&TypeTables::numTypes);
}

std::span<Interp::Type const> ConstMgr::SystemTypes()
{
    return Table(&TypeTables::systemTypes);
}

std::span<Interp::Type const> ConstMgr::BuiltInTypes()
{
    return Table(&TypeTables::builtInTypes);
}

std::span<Interp::Type const> ConstMgr::EngineTypes()
{
    return Table(&TypeTables::engineTypes);
}

}
