#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/interp/result.h"
#include "platform/interp/type.h"
#include "platform/interp/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velmor::Pro::Runtime::Core {

// One configured argument of a UI event descriptor: the parameter's type and name, and the value in
// the member of its kind. Main thread.
struct Parameter {
    Interp::Type Type;
    std::string name;
    std::string value; // numbers and strings, as text
    bool b = false;
    Engine::Ref<Engine::Object> obj;
    Engine::Vector2 v2;
    Engine::Vector3 v3;
    Engine::Vector4 v4;
    Engine::Quaternion q;
    Engine::Matrix4x4 m4;
    Engine::Color c;
    Engine::Rect r;
    int32_t lm = 0;
    std::string enumVal;
    int64_t enumActualVal = 0;

    // The full name of `Type` (empty for none), as scene files store it: a scene is read before any
    // domain exists, so the type itself is looked up on first use. SetType keeps the two in step.
    std::string TypeName;

    // `Type`, looked up from TypeName in the hot type tools' domain when it is none (then kept).
    Interp::Type ResolvedType();
    // Sets `Type` and TypeName together.
    void SetType(Interp::Type type);
    // The full name of `Type`, else TypeName: also when no domain can look the type up.
    std::string TypeFullName() const { return Type ? Type.FullName() : TypeName; }

    // Whether the type is among ConstMgr's system, built-in or engine types.
    bool IsSystemType();
    bool IsBuiltInType();
    bool IsEngineType();
    // Enumerations: enumActualVal from enumVal (0 when it names no member).
    void SetEnumVal();
    // Enumerations: their member names; none for other types.
    std::optional<std::vector<std::string>> EnumVal();
    // The value for the type: b for bool, the enumeration member for an enumeration, the parsed
    // text for a system type, the stored value for a built-in type, the object's component for an
    // engine type, none otherwise. A text that does not parse is an error.
    Interp::Result<Interp::Value> GetVal();
};

}
