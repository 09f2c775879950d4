#pragma once

#include "content/format/version_log.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/core/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tolva::Pack {

// Which manifest describes a bundle: "FileLogs.txt" (one record for the bundle's one asset),
// "DependLogs.txt" (one record naming the bundle as a dependency) or "GroupLogs.txt" (one record per
// group key).
enum class RecordKind {
    File,
    Depend,
    Group,
};

// Where a secret comes from: a file (its text, one final line break dropped) or an environment
// variable. The secret itself never appears in a pack file, an argument, an error or the output.
struct KeySource {
    enum class Kind {
        None,
        File,
        Env,
    };
    Kind kind = Kind::None;
    std::string value; // the file path or the variable name
    // A file named by the pack file is relative to the source folder and may not leave it; one
    // named on the command line is an ordinary path.
    bool relativeToSource = false;

    bool IsSet() const { return kind != Kind::None; }
};

// What an entry's bytes are made from.
enum class AssetOrigin {
    SourceFile, // the source file as it is
    EncryptedAssembly, // the hot assembly, AES-ECB encrypted
    AssemblySymbols, // the hot assembly's symbol file as it is
    AssemblySignature, // the detached Ed25519 signature of the encrypted assembly
};

struct PackAsset {
    std::string path; // asset path: the entry's name in the bundle and field 0 of its file record
    std::string source; // file relative to the source folder
    Engine::AssetType type = Engine::AssetType::TextAsset;
    AssetOrigin origin = AssetOrigin::SourceFile;
    // Sprites only: the rectangle (x, y, width, height in texture pixels; none: the whole image) and
    // the pivot (fractions of the rectangle).
    std::optional<std::array<float, 4>> spriteRect;
    std::array<float, 2> spritePivot { 0.5f, 0.5f };
};

struct PackBundle {
    std::string file; // bundle file name in the package directory
    RecordKind record = RecordKind::File;
    std::string recordName; // the dependency name (depend) or the group key (group); unused for file
    std::vector<std::string> dependencies; // file and group records
    std::vector<PackAsset> assets; // exactly one in a file bundle
};

// The hot assembly "HotUpdateScripts": where its files are and how they are protected.
struct HotAssembly {
    std::string bundle; // new file bundle of the assembly; its symbols and signature have their own beside
    std::string dll;
    std::string symbols; // optional .pdb or .mdb
    // Optional folder of the C# scripts that `velmor build` compiles into `dll` (the content tool
    // itself only packs what is there).
    std::string scripts;
    KeySource aesKey;
    KeySource signingKey;
};

// Keys given on the command line; each replaces the pack file's.
struct PackOverrides {
    KeySource xorKey;
    KeySource aesKey;
    KeySource signingKey;
};

// A parsed and checked pack file. Bundles keep the pack file's order (it decides group
// precedence); the hot assembly's assets are already placed in their bundle.
struct PackFile {
    std::string package;
    int32_t version = 0;
    std::optional<PackageType> packageType;
    std::optional<std::string> buildTime;
    KeySource xorKey;
    std::vector<PackBundle> bundles;
    std::vector<PackAsset> shaders;
    std::optional<HotAssembly> hotAssembly;

    // Parses pack file JSON, applies `overrides` and checks the result: names, duplicates, one asset
    // per file bundle, dependency names, and that the runtime will find every asset in the bundle
    // that holds it. Reads no source file. Any thread.
    static Velmor::Result<PackFile> Parse(std::string_view json, PackOverrides const& overrides = {});
};

// Asset paths of the hot assembly's text assets.
inline constexpr std::string_view kAssemblyAssetPath = "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes";
inline constexpr std::string_view kSymbolsAssetPath = "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes";
inline constexpr std::string_view kSignatureAssetPath = "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes.sig";
// Appended to the assembly's bundle file name for the bundles of its symbols and its signature.
inline constexpr std::string_view kSymbolsBundleSuffix = "_pdb";
inline constexpr std::string_view kSignatureBundleSuffix = "_sig";

// The shader bundle's file name: "shader_" + the package name in lower case. Any thread.
std::string ShaderBundleName(std::string_view package);

// The version log's word for a package type: "false", "true" or "origin". Any thread.
std::string_view PackageTypeWord(PackageType type);

}
