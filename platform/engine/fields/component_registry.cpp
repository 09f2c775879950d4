/*
 * Keeps component types in one process-wide table, found by name or by C++ type. The name map owns
 * each entry and the type map only points into it, so a pointer has to leave the type map before
 * its entry is freed.
 */
#include "platform/engine/fields/component_registry.h"

#include <map>
#include <memory>
#include <vector>

namespace Engine {

namespace {

struct Types {
    std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, ComponentTypeInfo const*> byType;
};

Types& All()
{
    static Types types;
    return types;
}

}

void ComponentRegistry::Register(ComponentTypeInfo info)
{
    auto& all = All();
    // An entry with the same name goes first, so the type map drops its pointer before the old
    // entry is freed.
    Unregister(info.name);
    auto owned = std::make_unique<ComponentTypeInfo>(std::move(info));
    all.byType[owned->type] = owned.get();
    auto name = owned->name;
    all.byName[name] = std::move(owned);
}

ComponentTypeInfo const* ComponentRegistry::Find(std::string_view name)
{
    auto& all = All();
    auto it = all.byName.find(name);
    return it == all.byName.end() ? nullptr : it->second.get();
}

ComponentTypeInfo const* ComponentRegistry::Find(std::type_index type)
{
    auto& all = All();
    auto it = all.byType.find(type);
    return it == all.byType.end() ? nullptr : it->second;
}

ComponentTypeInfo const* ComponentRegistry::FindFor(Component const& component)
{
    return Find(std::type_index(typeid(component)));
}

void ComponentRegistry::Unregister(std::string_view name)
{
    auto& all = All();
    auto it = all.byName.find(name);
    if (it == all.byName.end())
        return;
    auto byType = all.byType.find(it->second->type);
    // Two names may share a type; the type map then points to the latest one, and removing the
    // older name must leave that pointer alone.
    if (byType != all.byType.end() && byType->second == it->second.get())
        all.byType.erase(byType);
    all.byName.erase(it);
}

}
