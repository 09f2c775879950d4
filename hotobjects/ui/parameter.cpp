#include "hotobjects/ui/parameter.h"

#include "host/hotcode/const_mgr.h"
#include "hotobjects/tools.h"
#include "platform/interp/domain.h"

#include <algorithm>

namespace Velmor::Pro::Runtime::Core {

using Velmor::Core::ConstMgr;
using Velmor::Core::Tools;

namespace {

bool In(std::span<Interp::Type const> types, Interp::Type type)
{
    return type && std::find(types.begin(), types.end(), type) != types.end();
}

}

Interp::Type Parameter::ResolvedType()
{
    if (!Type && !TypeName.empty()) {
        if (auto* domain = Tools::Domain())
            Type = domain->FindType(TypeName);
    }
    return Type;
}

void Parameter::SetType(Interp::Type type)
{
    Type = type;
    TypeName = type ? type.FullName() : std::string();
}

bool Parameter::IsSystemType()
{
    return In(ConstMgr::SystemTypes(), ResolvedType());
}

bool Parameter::IsBuiltInType()
{
    return In(ConstMgr::BuiltInTypes(), ResolvedType());
}

bool Parameter::IsEngineType()
{
    return In(ConstMgr::EngineTypes(), ResolvedType());
}

void Parameter::SetEnumVal()
{
    Interp::Type type = ResolvedType();
    if (!type || !type.IsEnum())
        return;
    auto number = Tools::GetEnumValueAsNumber(type, enumVal);
    enumActualVal = number ? number.Value() : 0;
}

std::optional<std::vector<std::string>> Parameter::EnumVal()
{
    Interp::Type type = ResolvedType();
    if (!type || !type.IsEnum())
        return std::nullopt;
    return Tools::GetEnumAllNames(type);
}

Interp::Result<Interp::Value> Parameter::GetVal()
{
    Interp::Type type = ResolvedType();
    if (!type)
        return Interp::Value();
    if (type.FullName() == "System.Boolean")
        return Interp::Value(b);
    if (type.IsEnum())
        return Tools::GetEnumObjectFromNumber(type, enumActualVal);
    if (IsSystemType())
        return Tools::GetPrimitiveFromString(type, std::string_view(value));
    if (IsBuiltInType()) {
        std::string kind = type.FullName();
        if (kind == "Engine.Vector2")
            return Interp::Value::FromStruct(v2);
        if (kind == "Engine.Vector3")
            return Interp::Value::FromStruct(v3);
        if (kind == "Engine.Vector4")
            return Interp::Value::FromStruct(v4);
        if (kind == "Engine.Quaternion")
            return Interp::Value::FromStruct(q);
        if (kind == "Engine.Matrix4x4")
            return Interp::Value::FromStruct(m4);
        if (kind == "Engine.Color")
            return Interp::Value::FromStruct(c);
        if (kind == "Engine.Rect")
            return Interp::Value::FromStruct(r);
        return Interp::Value::FromStruct(Engine::LayerMask { lm });
    }
    if (IsEngineType())
        return Tools::GetInstanceFromGO(type, obj.Get());
    return Interp::Value();
}

}
