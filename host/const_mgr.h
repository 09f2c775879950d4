#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// Framework constants: where the hot assembly and its symbol file live, their extensions, shared
// empty arrays and the type tables that classify parameter types (types by managed full name).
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

    // The eleven numeric types, in the order the UI event descriptors rely on.
    static constexpr std::array<std::string_view, 11> NumTypes {
        "System.Byte", "System.SByte", "System.Int16", "System.UInt16", "System.Int32", "System.UInt32",
        "System.Int64", "System.UInt64", "System.Single", "System.Decimal", "System.Double",
    };
    // NumTypes, then boolean and string.
    static constexpr std::array<std::string_view, 13> SystemTypes {
        "System.Byte", "System.SByte", "System.Int16", "System.UInt16", "System.Int32", "System.UInt32",
        "System.Int64", "System.UInt64", "System.Single", "System.Decimal", "System.Double",
        "System.Boolean", "System.String",
    };
    // The engine's value types with the C++ layout.
    static constexpr std::array<std::string_view, 8> BuiltInTypes {
        "Engine.Vector2", "Engine.Vector3", "Engine.Vector4", "Engine.Quaternion", "Engine.Matrix4x4",
        "Engine.Color", "Engine.Rect", "Engine.LayerMask",
    };
};

}
