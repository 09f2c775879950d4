#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/interp/instance.h"
#include "platform/interp/type.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// The kind of a stored member value; the numbers are stored in scene data.
enum class FieldType : int32_t {
    Number = 0,
    String = 1,
    Bool = 2,
    SceneObject = 3,
    SceneComponent = 4,
    HotUpdateResource = 5,
    NotSupported = 6,
    PrimitiveTypeList = 7,
    SceneObjectTypeList = 8,
    Color = 9,
    Vector2 = 10,
    Vector3 = 11,
    Vector4 = 12,
    Quaternion = 13,
    Matrix4x4 = 14,
    Rect = 15,
    LayerMask = 16,
    Enum = 17,
};

// One member value of a bound class, as stored with the scene.
struct ClassField {
    std::string fieldName;
    std::string FieldTypeDef;
    FieldType fieldType = FieldType::Number;
    std::optional<std::string> value;
    std::optional<std::string> path;
    Engine::Ref<Engine::Object> sceneObject;
    std::vector<std::string> primitiveTypeList;
    std::vector<Engine::Ref<Engine::Object>> sceneObjectTypeList;
    Engine::Color color;
    Engine::Vector2 v2;
    Engine::Vector3 v3;
    Engine::Vector4 v4;
    Engine::Quaternion q;
    Engine::Matrix4x4 m4;
    Engine::Rect r;
    int32_t lm = 0;
    std::string enumVal;
    int64_t enumActualVal = 0;

    // Enum fields: enumActualVal from enumVal on the member's enumeration (0 when not found).
    void SetEnumVal();
    // Enum fields: the member names of the member's enumeration; none otherwise.
    std::optional<std::vector<std::string>> EnumVal() const;
};

using FieldList = std::vector<ClassField>;

// One interpreted class to attach to the binding's scene object, with its member values.
struct ClassData {
    std::string classNamespace = "HotUpdateScripts";
    std::string className;
    bool activeAfter = true;
    FieldList fields;

    // Run-time state of the three binding passes.
    bool BoundData = false;
    bool Added = false;
    bool Activated = false;
    Engine::Ref<Engine::Component> ClrInstance;
    Interp::Type ClassType;

    // Namespace + "." + class name, or the class name alone for the global namespace.
    std::string GetClassTypeName() const;
    // The editor's choice lists.
    static std::vector<std::string> Namespace();
    std::vector<std::string> Classes() const;
    void SetFieldEleType(size_t index);
};

// Marks members of interpreted classes; nothing in the host reads it.
struct ClassBindIgnoreAttribute { };

// A scene component listing interpreted classes to attach to its scene object. Main thread.
class ClassBind final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Velmor.Core.ClassBind"; }

    std::vector<std::optional<ClassData>> scriptsToBind;

    // Creates the instance and its disabled carrier on this scene object; the instance, or none
    // (with the message) when the class is not loaded or its special carrier does not exist.
    Interp::Instance AddClass(ClassData& classData);
    // Converts and assigns every field of the record, one message per failed field.
    void SetVal(ClassData& classData);
    // Activates the record's carrier and removes this binding (or only removes it without
    // activeAfter).
    void Active(ClassData& classData);
    // Destroys this binding component at the end of the frame.
    void Remove();
    // Binds this one component through the manager's three passes.
    void BindSelf();

    // Registers "Velmor.Core.ClassBind" with the engine's component registry (its stored fields in
    // scene files and copies). Main thread; again replaces.
    static void RegisterComponentType();

private:
    std::string BindingName() const;
};

}
