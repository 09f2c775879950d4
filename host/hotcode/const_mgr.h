#pragma once

#include "platform/interp/type.h"
#include "platform/interp/value.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// Framework constants: where the hot assembly and its symbol file live, their extensions, shared
// empty arrays and the type tables that classify parameter types.
struct ConstMgr {
    static constexpr std::string_view DLLSourceFolder = "Assets/HotUpdateResources/Dll/Hidden~/";
    static constexpr std::string_view PdbSourceFolder = "Assets/HotUpdateResources/Dll/Hidden~/";
    static constexpr std::string_view PdbBytesFolder = "Assets/HotUpdateResources/Dll/";
    static constexpr std::string_view DLLBytesFolder = "Assets/HotUpdateResources/Dll/";
    static constexpr std::string_view ShaderVariantPath = "Assets/HotUpdateResources/Others/ShaderVariants.shadervariants";
    static constexpr std::string_view MainHotDLLName = "HotUpdateScripts";
    static constexpr std::string_view DLLExtension = ".dll";
    static constexpr std::string_view PdbExtension = ".pdb";
    static constexpr std::string_view BytesExtension = ".bytes";
    // Multiply a byte count by it to get mebibytes.
    static constexpr float Bytes2Mb = 1.0f / 1048576.0f;

    // The one shared empty byte array; never modified. Valid for the process.
    static std::vector<uint8_t> const& NullBytes();
    // The one shared empty argument list of parameterless invocations. Valid for the process.
    static std::vector<Interp::Value> const& NullObjects();

    // Full names of the types of the tables below, in table order: the eleven numeric types; those
    // and then boolean and string; the engine's value types.
    static constexpr std::array<std::string_view, 11> NumTypeNames {
        "System.Byte", "System.SByte", "System.Int16", "System.UInt16", "System.Int32", "System.UInt32",
        "System.Int64", "System.UInt64", "System.Single", "System.Decimal", "System.Double",
    };
    static constexpr std::array<std::string_view, 13> SystemTypeNames {
        "System.Byte", "System.SByte", "System.Int16", "System.UInt16", "System.Int32", "System.UInt32",
        "System.Int64", "System.UInt64", "System.Single", "System.Decimal", "System.Double",
        "System.Boolean", "System.String",
    };
    static constexpr std::array<std::string_view, 8> BuiltInTypeNames {
        "Engine.Vector2", "Engine.Vector3", "Engine.Vector4", "Engine.Quaternion", "Engine.Matrix4x4",
        "Engine.Color", "Engine.Rect", "Engine.LayerMask",
    };
    // A loaded library whose full name contains this is one of the engine's own.
    static constexpr std::string_view EngineProductName = "Engine";

    // The type tables as the interpreter knows the types. Computed once, from the current domain,
    // at the first call after a domain exists (empty before: no type is loaded then). Library and
    // binding types are shared by every domain, so the tables stay valid for the process. Main
    // thread.
    static std::span<Interp::Type const> NumTypes();
    static std::span<Interp::Type const> SystemTypes();
    static std::span<Interp::Type const> BuiltInTypes();
    // Every type the engine's binding libraries define, in load and definition order.
    static std::span<Interp::Type const> EngineTypes();
};

}
