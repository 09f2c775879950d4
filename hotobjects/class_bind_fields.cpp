// The stored form of ClassBind in scene files and copies.
#include "hotobjects/class_bind.h"

#include "platform/engine/fields/component_fields.h"

namespace Velmor::Core {

template<typename IO>
void Fields(IO& io, ClassField& field)
{
    io("fieldName", field.fieldName);
    io("FieldTypeDef", field.FieldTypeDef);
    io("fieldType", field.fieldType);
    io("value", field.value);
    io("path", field.path);
    io("sceneObject", field.sceneObject);
    // A null element of the list stands for an empty text.
    io.Custom(
        "primitiveTypeList",
        [&](nlohmann::json const& stored, Engine::FieldReader& reader) {
            std::vector<std::optional<std::string>> texts;
            Engine::FieldCodec<decltype(texts)>::Read(stored, texts, reader);
            field.primitiveTypeList.clear();
            for (auto& text : texts)
                field.primitiveTypeList.push_back(text.value_or(std::string()));
        },
        [&](Engine::FieldWriter& writer) { return Engine::FieldCodec<std::vector<std::string>>::Write(field.primitiveTypeList, writer); });
    io("sceneObjectTypeList", field.sceneObjectTypeList);
    io("color", field.color);
    io("v2", field.v2);
    io("v3", field.v3);
    io("v4", field.v4);
    io("q", field.q);
    io("m4", field.m4);
    io("r", field.r);
    io("lm", field.lm);
    io("enumVal", field.enumVal);
    io("enumActualVal", field.enumActualVal);
}

template<typename IO>
void Fields(IO& io, ClassData& data)
{
    io("classNamespace", data.classNamespace);
    io("className", data.className);
    io("activeAfter", data.activeAfter);
    io("fields", data.fields);
}

// A null record stays in the list as a record that binds nothing.
template<typename IO>
void Fields(IO& io, ClassBind& bind)
{
    io("scriptsToBind", bind.scriptsToBind);
}

void ClassBind::RegisterComponentType()
{
    Engine::RegisterComponent<ClassBind>("Velmor.Core.ClassBind");
}

}
