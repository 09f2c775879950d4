#pragma once

#include "platform/engine/objects/component.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace Engine {

// What a stored-field reader gets besides the fields: references by id, and a way to fail.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // The object a stored reference names: {"$ref": id} (an object, transform or component id of
    // the same file) or null. An id the file does not define fails the load, naming the place;
    // the result is then null.
    virtual Object* Resolve(nlohmann::json const& reference) = 0;
    template<typename T>
    T* ResolveAs(nlohmann::json const& reference)
    {
        auto* object = Resolve(reference);
        auto* typed = dynamic_cast<T*>(object);
        if (object && !typed)
            Fail("reference is not of the expected type");
        return typed;
    }
    // Fails the load with this message (the place is added).
    virtual void Fail(std::string message) = 0;
    virtual bool Failed() const = 0;
};

// What a field writer gets: ids for references.
class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    // The stored form of a reference: {"$ref": id} for objects inside what is written, null for
    // none; objects outside are kept as live handles when copying and written as null in files.
    virtual nlohmann::json Reference(Object const* object) = 0;
};

// One component type known by name: how to make one, read its stored fields, write them back.
struct ComponentTypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    // May be empty (no stored fields). Throwing (a json error or any std::exception) counts as a failed read.
    std::function<void(Component&, nlohmann::json const& fields, FieldReader&)> readFields;
    // May be empty (nothing to copy).
    std::function<void(Component const&, nlohmann::json& fields, FieldWriter&)> writeFields;
};

// Component types by name, for scene files, AddComponent by name and copying. Process-wide and
// not reset with the engine: each layer registers its types once at start-up. Main thread.
class ComponentRegistry {
public:
    // Registers (or replaces) a type.
    static void Register(ComponentTypeInfo info);

    template<typename T>
    static void Register(std::string name,
        std::function<void(T&, nlohmann::json const&, FieldReader&)> readFields = {},
        std::function<void(T const&, nlohmann::json&, FieldWriter&)> writeFields = {})
    {
        ComponentTypeInfo info;
        info.name = std::move(name);
        info.type = typeid(T);
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        if (readFields)
            info.readFields = [read = std::move(readFields)](Component& c, nlohmann::json const& fields, FieldReader& reader) {
                read(static_cast<T&>(c), fields, reader);
            };
        if (writeFields)
            info.writeFields = [write = std::move(writeFields)](Component const& c, nlohmann::json& fields, FieldWriter& writer) {
                write(static_cast<T const&>(c), fields, writer);
            };
        Register(std::move(info));
    }

    // Null when unknown. Valid until the type is registered again.
    static ComponentTypeInfo const* Find(std::string_view name);
    static ComponentTypeInfo const* Find(std::type_index type);
    // The entry of a component's exact type.
    static ComponentTypeInfo const* FindFor(Component const& component);
    static void Unregister(std::string_view name);
};

}
