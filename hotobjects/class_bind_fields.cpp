// The stored form of ClassBind in scene files and copies.
#include "hotobjects/class_bind.h"

#include "platform/engine/component_registry.h"

#include <nlohmann/json.hpp>

namespace Velmor::Core {

namespace {

using Json = nlohmann::json;

// Stored arrays are bounded by the scene file; a float array of the wrong length fails the load.
template<size_t N>
void ReadFloats(Json const& stored, char const* key, float* into, Engine::FieldReader& reader)
{
    // A missing or null key leaves the target as its struct was initialised, so a field stored
    // without "v2" keeps the default vector.
    auto it = stored.find(key);
    if (it == stored.end() || it->is_null())
        return;
    // The length must match exactly and is tested before the first write: with N = 3, an array of
    // two or four numbers is reported and the target stays untouched.
    if (!it->is_array() || it->size() != N) {
        reader.Fail(std::string("\"") + key + "\" must hold " + std::to_string(N) + " numbers");
        return;
    }
    for (size_t i = 0; i < N; i++)
        into[i] = (*it)[i].get<float>();
}

// Walks N floats in memory from the address of a struct's first member. ReadFloats fills them in
// the same order, so the two must agree on the layout.
template<size_t N>
Json WriteFloats(float const* from)
{
    Json array = Json::array();
    for (size_t i = 0; i < N; i++)
        array.push_back(from[i]);
    return array;
}

// Keeps "no text" apart from "empty text": a missing or null key gives nullopt, while a stored ""
// gives an empty string. WriteField stores nullopt as null, so the difference survives a save and
// load. A value that is neither null nor a string makes get throw.
std::optional<std::string> OptionalText(Json const& stored, char const* key)
{
    auto it = stored.find(key);
    if (it == stored.end() || it->is_null())
        return std::nullopt;
    return it->get<std::string>();
}

// Missing keys fall back to defaults, so a record with few keys still loads. value() covers
// absence alone: a key that is present with an unfit type, such as null for "lm", throws.
ClassField ReadField(Json const& stored, Engine::FieldReader& reader)
{
    ClassField field;
    field.fieldName = stored.value("fieldName", std::string());
    field.FieldTypeDef = stored.value("FieldTypeDef", std::string());
    // The number is cast without a range check; one outside the enumeration is kept and written
    // back unchanged.
    field.fieldType = FieldType(stored.value("fieldType", int32_t(0)));
    field.value = OptionalText(stored, "value");
    field.path = OptionalText(stored, "path");
    if (auto it = stored.find("sceneObject"); it != stored.end())
        field.sceneObject = reader.Resolve(*it);
    // A null entry becomes an empty string instead of being dropped, so later entries keep their
    // index: ["a", null, "b"] still gives three entries.
    if (auto it = stored.find("primitiveTypeList"); it != stored.end() && it->is_array()) {
        for (auto const& text : *it)
            field.primitiveTypeList.push_back(text.is_null() ? std::string() : text.get<std::string>());
    }
    if (auto it = stored.find("sceneObjectTypeList"); it != stored.end() && it->is_array()) {
        for (auto const& reference : *it)
            field.sceneObjectTypeList.emplace_back(reader.Resolve(reference));
    }
    ReadFloats<4>(stored, "color", &field.color.r, reader);
    ReadFloats<2>(stored, "v2", &field.v2.x, reader);
    ReadFloats<3>(stored, "v3", &field.v3.x, reader);
    ReadFloats<4>(stored, "v4", &field.v4.x, reader);
    ReadFloats<4>(stored, "q", &field.q.x, reader);
    ReadFloats<16>(stored, "m4", &field.m4.m00, reader);
    ReadFloats<4>(stored, "r", &field.r.x, reader);
    field.lm = stored.value("lm", int32_t(0));
    field.enumVal = stored.value("enumVal", std::string());
    // value() returns the type of its default, so int64_t(0) is what keeps enumeration values
    // above the 32-bit range whole.
    field.enumActualVal = stored.value("enumActualVal", int64_t(0));
    return field;
}

// Writes the same keys ReadField reads, whatever fieldType says, so values entered for another
// kind survive. A new member has to be added to both functions, or it is lost on save and copy.
Json WriteField(ClassField const& field, Engine::FieldWriter& writer)
{
    Json stored;
    stored["fieldName"] = field.fieldName;
    stored["FieldTypeDef"] = field.FieldTypeDef;
    stored["fieldType"] = int32_t(field.fieldType);
    stored["value"] = field.value ? Json(*field.value) : Json(nullptr);
    stored["path"] = field.path ? Json(*field.path) : Json(nullptr);
    stored["sceneObject"] = writer.Reference(field.sceneObject.Get());
    stored["primitiveTypeList"] = field.primitiveTypeList;
    Json objects = Json::array();
    for (auto const& ref : field.sceneObjectTypeList)
        objects.push_back(writer.Reference(ref.Get()));
    stored["sceneObjectTypeList"] = std::move(objects);
    stored["color"] = WriteFloats<4>(&field.color.r);
    stored["v2"] = WriteFloats<2>(&field.v2.x);
    stored["v3"] = WriteFloats<3>(&field.v3.x);
    stored["v4"] = WriteFloats<4>(&field.v4.x);
    stored["q"] = WriteFloats<4>(&field.q.x);
    stored["m4"] = WriteFloats<16>(&field.m4.m00);
    stored["r"] = WriteFloats<4>(&field.r.x);
    stored["lm"] = field.lm;
    stored["enumVal"] = field.enumVal;
    stored["enumActualVal"] = field.enumActualVal;
    return stored;
}

}

void ClassBind::RegisterComponentType()
{
    // The float helpers treat these structs as flat arrays of 4 and 16 floats; padding or an extra
    // member would shift the values, so the build stops here instead.
    static_assert(sizeof(Engine::Color) == 4 * sizeof(float) && sizeof(Engine::Matrix4x4) == 16 * sizeof(float));
    Engine::ComponentRegistry::Register<ClassBind>("Velmor.Core.ClassBind",
        [](ClassBind& bind, Json const& fields, Engine::FieldReader& reader) {
            // Loading replaces the list: whatever the component held is gone even when the key is
            // missing, null or not an array.
            bind.scriptsToBind.clear();
            auto it = fields.find("scriptsToBind");
            if (it == fields.end() || it->is_null())
                return;
            if (!it->is_array()) {
                reader.Fail("\"scriptsToBind\" must be an array");
                return;
            }
            for (auto const& stored : *it) {
                // An empty record keeps its place in the list and is written back as null.
                if (stored.is_null()) {
                    bind.scriptsToBind.emplace_back();
                    continue;
                }
                ClassData data;
                // These defaults repeat the initialisers of ClassData; change both together, or a
                // scene without the key loads differently from a fresh record.
                data.classNamespace = stored.value("classNamespace", std::string("HotUpdateScripts"));
                data.className = stored.value("className", std::string());
                data.activeAfter = stored.value("activeAfter", true);
                if (auto list = stored.find("fields"); list != stored.end() && list->is_array()) {
                    for (auto const& field : *list)
                        data.fields.push_back(ReadField(field, reader));
                }
                bind.scriptsToBind.emplace_back(std::move(data));
            }
        },
        [](ClassBind const& bind, Json& fields, Engine::FieldWriter& writer) {
            Json records = Json::array();
            for (auto const& data : bind.scriptsToBind) {
                if (!data) {
                    records.push_back(nullptr);
                    continue;
                }
                // The run-time state (BoundData, Added, Activated, ClrInstance, ClassType) is left
                // out on purpose of the format, so a loaded or copied binding starts unbound and
                // goes through all three passes.
                Json stored;
                stored["classNamespace"] = data->classNamespace;
                stored["className"] = data->className;
                stored["activeAfter"] = data->activeAfter;
                Json list = Json::array();
                for (auto const& field : data->fields)
                    list.push_back(WriteField(field, writer));
                stored["fields"] = std::move(list);
                records.push_back(std::move(stored));
            }
            fields["scriptsToBind"] = std::move(records);
        });
}

}
