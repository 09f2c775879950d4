/*
 * Turns the JSON text of a pack file into a checked PackFile, or into one error that names the
 * place at fault. Parse drives the work: small readers check and convert one value each, and they
 * throw ParseError, which Parse catches and returns as an error result. Key overrides from the
 * caller are applied after the file's own keys have been read. The hot assembly is then turned
 * into ordinary file bundles, and the checks across records come last because they need the
 * complete bundle list. Source paths are checked for form here, but the files behind them are not
 * read.
 */
#include "content/pack/pack_file.h"

#include "content/format/bundle_file_name.h"
#include "content/pack/source_path.h"
#include "content/format/package_file_names.h"
#include "platform/core/strict_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

namespace Tolva::Pack {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kDefaultAssemblyBundle = "hotupdatescripts";

// Errors of one pack file, with the JSON location of the value at fault.
struct ParseError {
    // Already carries its location in front, so Parse adds no more than "bad pack file: ".
    std::string message;
};

// Being noreturn lets callers go straight on after a failed check, as String does when it uses the
// value it has just tested. It must be called beneath the try block in Parse, which is where
// ParseError is caught.
[[noreturn]] void Fail(std::string const& where, std::string const& what)
{
    throw ParseError { where + ": " + what };
}

// Unknown fields are errors, so a misspelt optional field such as "dependancies" is reported
// instead of being silently ignored. The object test comes first because the readers called
// afterwards look fields up by name. A new field has to be added to the caller's list as well as
// being read.
void CheckKeys(Json const& object, std::string const& where, std::initializer_list<std::string_view> allowed)
{
    if (!object.is_object())
        Fail(where, "must be an object");
    for (auto const& [key, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            Fail(where, "unknown field \"" + key + "\"");
    }
}

// An optional field that is absent and one that is present but empty both come back as "". A
// caller that must tell them apart has to ask json.contains itself. A required field may still be
// empty here; CheckField or CheckFileName refuses that where it matters.
std::string String(Json const& object, std::string const& where, char const* key, bool required)
{
    auto found = object.find(key);
    if (found == object.end()) {
        if (required)
            Fail(where, std::string("missing field \"") + key + "\"");
        return {};
    }
    if (!found->is_string())
        Fail(where + "." + key, "must be a string");
    return found->get<std::string>();
}

bool HasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative: 0xC3 would be -61,
        // count as less than 0x20 and be refused as a control character. The cast makes it 195,
        // which passes.
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// The longest entry name a bundle holds.
constexpr size_t kMaxAssetPathBytes = 4096;

// A manifest field: the record grammar cannot carry "|" or ">" inside a field, nor a line break.
// (The JSON parser has already refused text that is not UTF-8.)
void CheckField(std::string const& value, std::string const& where)
{
    if (value.empty())
        Fail(where, "must not be empty");
    if (value.size() > kMaxAssetPathBytes)
        Fail(where, "is longer than " + std::to_string(kMaxAssetPathBytes) + " bytes");
    if (value.find('|') != std::string::npos || value.find('>') != std::string::npos || HasControl(value))
        Fail(where, "\"" + value + "\" may not contain \"|\", \">\" or control characters");
}

void CheckFileName(std::string const& value, std::string const& where)
{
    if (!IsPackageFileName(value))
        Fail(where, "\"" + value + "\" is not a plain file name (no folders, no \"/\", \"\\\", \":\", \"<\", \">\", \"|\" or control characters)");
    // The update keeps its temporary files under this prefix and refuses such names, so a package
    // holding one could never be downloaded.
    if (value.starts_with(kReservedFilePrefix))
        Fail(where, "\"" + value + "\" is reserved: names starting with \"" + std::string(kReservedFilePrefix) + "\" are the update's temporary files");
}

bool IsPackageName(std::string_view name)
{
    // "." and ".." consist of permitted characters, so the character test below would let them
    // through; as path components they mean folders.
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

// Folds A to Z and leaves other bytes alone, so the result does not depend on the locale and UTF-8
// sequences stay intact. Names that differ in the case of a non-ASCII letter therefore count as
// different.
std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

Engine::AssetType ParseAssetType(std::string const& word, std::string const& where)
{
    // Built once, on the first call. The error text below repeats these words by hand, so a new
    // type has to be added in both places.
    static std::map<std::string, Engine::AssetType, std::less<>> const kTypes {
        { "text", Engine::AssetType::TextAsset },
        { "texture", Engine::AssetType::Texture2D },
        { "sprite", Engine::AssetType::Sprite },
        { "shader", Engine::AssetType::Shader },
        { "audio", Engine::AssetType::AudioClip },
        { "scene", Engine::AssetType::Scene },
        { "template", Engine::AssetType::Template },
    };
    auto found = kTypes.find(word);
    if (found == kTypes.end())
        Fail(where, "unknown asset type \"" + word + "\" (text, texture, sprite, shader, audio, scene, template)");
    return found->second;
}

// Records where a key comes from and does not read the key itself. The source is either a file or
// an environment variable.
KeySource ParseKeySource(Json const& json, std::string const& where)
{
    CheckKeys(json, where, { "file", "env" });
    KeySource source;
    auto file = String(json, where, "file", false);
    auto env = String(json, where, "env", false);
    // Equal emptiness means both are given or neither is, so one comparison refuses both cases. An
    // empty string counts as not given.
    if (file.empty() == env.empty())
        Fail(where, "give exactly one of \"file\" and \"env\"");
    if (!file.empty()) {
        // The path is resolved against "." just to have it checked; the resolved path is dropped
        // and the text as written is kept, marked relativeToSource. The location is passed in, so
        // the resolver's message is thrown without another prefix.
        auto checked = ResolveSourcePath(".", file, where + ".file");
        if (!checked)
            throw ParseError { checked.GetError().message };
        source.kind = KeySource::Kind::File;
        source.value = file;
        source.relativeToSource = true;
    } else {
        source.kind = KeySource::Kind::Env;
        source.value = env;
    }
    return source;
}

// Reads exactly N numbers, integers or fractions; a shorter or longer array is refused, not padded
// or cut.
template<size_t N>
std::array<float, N> Floats(Json const& json, std::string const& where)
{
    if (!json.is_array() || json.size() != N)
        Fail(where, "must be an array of " + std::to_string(N) + " numbers");
    std::array<float, N> values {};
    for (size_t i = 0; i < N; ++i) {
        if (!json[i].is_number())
            Fail(where, "must be an array of " + std::to_string(N) + " numbers");
        auto value = json[i].get<double>();
        // A JSON number can fit a double and still be too large for a float: 1e39 is above the
        // float limit of about 3.4e38, and converting it would be undefined behaviour. Writing the
        // test as a negated "<=" makes NaN fail too.
        if (!(std::fabs(value) <= double(std::numeric_limits<float>::max())))
            Fail(where + "[" + std::to_string(i) + "]", "is out of range");
        values[i] = static_cast<float>(value);
    }
    return values;
}

// Used for bundle assets, which name their own type, and for the shader list, where the type is
// implied. With an implied type the fields "type", "rect" and "pivot" are refused as unknown.
PackAsset ParseAsset(Json const& json, std::string const& where, std::optional<Engine::AssetType> impliedType)
{
    if (impliedType)
        CheckKeys(json, where, { "path", "source" });
    else
        CheckKeys(json, where, { "path", "source", "type", "rect", "pivot" });
    PackAsset asset;
    asset.path = String(json, where, "path", true);
    CheckField(asset.path, where + ".path");
    asset.source = String(json, where, "source", true);
    auto checked = ResolveSourcePath(".", asset.source, where + ".source");
    if (!checked)
        throw ParseError { checked.GetError().message };
    asset.type = impliedType ? *impliedType : ParseAssetType(String(json, where, "type", true), where + ".type");
    // Tests for the fields themselves, so even a null "rect" on a texture is refused. For a sprite
    // both are optional and independent, and one that is absent leaves its optional unset.
    if ((json.contains("rect") || json.contains("pivot")) && asset.type != Engine::AssetType::Sprite)
        Fail(where, "\"rect\" and \"pivot\" belong to sprites only");
    if (json.contains("rect")) {
        asset.spriteRect = Floats<4>(json["rect"], where + ".rect");
        auto const& r = *asset.spriteRect;
        // Zero is accepted for all four numbers. The rectangle is not compared with the size of
        // the image, which is not loaded here.
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0)
            Fail(where + ".rect", "x, y, width and height may not be negative");
    }
    if (json.contains("pivot"))
        asset.spritePivot = Floats<2>(json["pivot"], where + ".pivot");
    return asset;
}

// An absent field gives an empty list, and the names keep their order from the file. The search
// for duplicates walks the names read so far, so its cost grows with the square of the list
// length.
std::vector<std::string> ParseNames(Json const& object, std::string const& where, char const* key)
{
    std::vector<std::string> names;
    auto found = object.find(key);
    if (found == object.end())
        return names;
    std::string at = where + "." + key;
    if (!found->is_array())
        Fail(at, "must be an array of strings");
    for (size_t i = 0; i < found->size(); ++i) {
        auto const& item = (*found)[i];
        std::string itemAt = at + "[" + std::to_string(i) + "]";
        if (!item.is_string())
            Fail(itemAt, "must be a string");
        auto name = item.get<std::string>();
        CheckField(name, itemAt);
        if (std::find(names.begin(), names.end(), name) != names.end())
            Fail(itemAt, "\"" + name + "\" is listed twice");
        names.push_back(std::move(name));
    }
    return names;
}

// Checks what can be judged from one bundle alone. Clashes with other bundles and dependency names
// that do not resolve are left to CheckRecords, since later bundles have not been read yet.
PackBundle ParseBundle(Json const& json, std::string const& where)
{
    CheckKeys(json, where, { "file", "record", "dependName", "groupKey", "dependencies", "assets" });
    PackBundle bundle;
    bundle.file = String(json, where, "file", true);
    CheckFileName(bundle.file, where + ".file");
    auto record = String(json, where, "record", true);
    auto dependName = String(json, where, "dependName", false);
    auto groupKey = String(json, where, "groupKey", false);
    if (record == "file") {
        bundle.record = RecordKind::File;
    } else if (record == "depend") {
        bundle.record = RecordKind::Depend;
        // A depend bundle without a "dependName" is known by its file name: file "common.ab" gives
        // the record name "common.ab", and that is what other bundles must list in "dependencies".
        bundle.recordName = dependName.empty() ? bundle.file : dependName;
        CheckField(bundle.recordName, where + ".dependName");
    } else if (record == "group") {
        bundle.record = RecordKind::Group;
        bundle.recordName = groupKey;
        // "groupKey" was read as optional, so this is where a group bundle without one fails, with
        // "must not be empty". An empty key would be contained in every asset path and so match
        // them all.
        CheckField(bundle.recordName, where + ".groupKey");
    } else {
        Fail(where + ".record", "unknown record kind \"" + record + "\" (file, depend, group)");
    }
    // Asks whether the field is present, not whether its text is empty, so "dependName": "" on a
    // file bundle is refused as well. The next two checks work the same way; even an empty
    // "dependencies" array is an error on a depend bundle.
    if (json.contains("dependName") && bundle.record != RecordKind::Depend)
        Fail(where, "\"dependName\" belongs to depend bundles only");
    if (json.contains("groupKey") && bundle.record != RecordKind::Group)
        Fail(where, "\"groupKey\" belongs to group bundles only");
    if (json.contains("dependencies") && bundle.record == RecordKind::Depend)
        Fail(where, "a depend bundle has no dependencies of its own (dependencies are one level deep)");
    bundle.dependencies = ParseNames(json, where, "dependencies");

    auto assets = json.find("assets");
    if (assets == json.end() || !assets->is_array() || assets->empty())
        Fail(where, "\"assets\" must be a non-empty array");
    // Each file record is a loader of its own and the engine holds a bundle file once, so two records
    // naming one file could never be loaded at the same time.
    if (bundle.record == RecordKind::File && assets->size() > 1)
        Fail(where, "file bundle \"" + bundle.file + "\" has " + std::to_string(assets->size()) + " assets: use a group bundle, or one file bundle per asset (a file bundle holds exactly one asset: each asset would be a loader of the same file, and the engine loads a file once, so they could not be loaded together)");
    for (size_t i = 0; i < assets->size(); ++i)
        bundle.assets.push_back(ParseAsset((*assets)[i], where + ".assets[" + std::to_string(i) + "]", std::nullopt));
    return bundle;
}

// Neither key is demanded here, because the caller's overrides may still supply them; Parse tests
// for the AES key once those are applied.
HotAssembly ParseHotAssembly(Json const& json, std::string const& where)
{
    CheckKeys(json, where, { "bundle", "dll", "symbols", "scripts", "aesKey", "signingKey" });
    HotAssembly assembly;
    assembly.bundle = String(json, where, "bundle", false);
    if (assembly.bundle.empty())
        assembly.bundle = kDefaultAssemblyBundle;
    CheckFileName(assembly.bundle, where + ".bundle");
    assembly.dll = String(json, where, "dll", true);
    assembly.symbols = String(json, where, "symbols", false);
    assembly.scripts = String(json, where, "scripts", false);
    // Walks pointers to the members so that the address tells which field is at fault in the error
    // location. Empty symbols or scripts mean that none were given.
    for (auto const* path : { &assembly.dll, &assembly.symbols, &assembly.scripts }) {
        if (path->empty())
            continue;
        auto checked = ResolveSourcePath(".", *path, where + (path == &assembly.dll ? ".dll" : path == &assembly.symbols ? ".symbols" : ".scripts"));
        if (!checked)
            throw ParseError { checked.GetError().message };
    }
    if (json.contains("aesKey"))
        assembly.aesKey = ParseKeySource(json["aesKey"], where + ".aesKey");
    if (json.contains("signingKey"))
        assembly.signingKey = ParseKeySource(json["signingKey"], where + ".signingKey");
    return assembly;
}

// Places each of the hot assembly's text assets into a new file bundle of its own: the assembly into
// `bundle`, its symbols and signature into `bundle` + "_pdb" and + "_sig". A file bundle holds one
// asset, and the boot loads the assembly beside its symbols or signature, so none of these names
// may be a bundle the pack file lists.
void PlaceHotAssembly(PackFile& pack)
{
    auto const& assembly = *pack.hotAssembly;
    // Compares with the bundles already in the pack, including those placed by earlier calls, and
    // appends the new one. Appending may reallocate pack.bundles, but `assembly` refers to
    // pack.hotAssembly and stays valid.
    auto place = [&pack](std::string const& file, std::string_view what, PackAsset asset) {
        auto listed = std::any_of(pack.bundles.begin(), pack.bundles.end(), [&](PackBundle const& b) { return b.file == file; });
        if (listed)
            Fail("hotAssembly.bundle", "bundle \"" + file + "\" would hold " + std::string(what) + ", but the pack file lists a bundle of that name: the assembly, its symbols and its signature each need a file bundle of their own (a file bundle holds exactly one asset); give \"bundle\" a name that no bundle of the pack file uses");
        pack.bundles.push_back(PackBundle { file, RecordKind::File, {}, {}, { std::move(asset) } });
    };
    auto const text = Engine::AssetType::TextAsset;
    place(assembly.bundle, "the hot assembly", { std::string(kAssemblyAssetPath), assembly.dll, text, AssetOrigin::EncryptedAssembly });
    if (!assembly.symbols.empty())
        place(assembly.bundle + std::string(kSymbolsBundleSuffix), "the hot assembly's symbols", { std::string(kSymbolsAssetPath), assembly.symbols, text, AssetOrigin::AssemblySymbols });
    // The signature entry names the DLL as its source; the AssemblySignature origin is what sets
    // it apart from the assembly entry. A signing key must already be in place at this point, or
    // no signature bundle is added.
    if (assembly.signingKey.IsSet())
        place(assembly.bundle + std::string(kSignatureBundleSuffix), "the hot assembly's signature", { std::string(kSignatureAssetPath), assembly.dll, text, AssetOrigin::AssemblySignature });
}

// Checks what the runtime relies on across records: unique names in each manifest, dependency names
// that resolve, and that resolving each loadable asset path (first contained group key, else its
// file record) leads to the bundle that holds it.
void CheckRecords(PackFile const& pack)
{
    std::string shaderBundle = ShaderBundleName(pack.package);
    // The log file names, and the shader bundle's name when there are shaders, are entered before
    // the bundles, so a bundle that takes one of them is reported as a clash.
    std::set<std::string, std::less<>> reserved(std::begin(Tolva::kPackageLogFileNames), std::end(Tolva::kPackageLogFileNames));
    std::map<std::string, std::string> lowerFiles; // case-folded name → name, for case-insensitive file systems
    for (auto const& name : reserved)
        lowerFiles[AsciiLower(name)] = name;
    if (!pack.shaders.empty())
        lowerFiles[AsciiLower(shaderBundle)] = shaderBundle;

    std::map<std::string, std::string> assetBundle; // asset path → bundle file
    std::set<std::string> dependNames, groupKeys, fileAssets;
    std::vector<std::string> groupOrder;
    // The first pass collects all names and the second resolves against them. Keeping them apart
    // lets a bundle depend on one listed further down.
    for (auto const& bundle : pack.bundles) {
        auto where = "bundle \"" + bundle.file + "\"";
        // When the folded name is taken, emplace leaves the map as it was and returns the earlier
        // entry. "UI.ab" followed by "ui.ab" both fold to "ui.ab", and the message can quote the
        // first in its own spelling.
        auto [clash, fresh] = lowerFiles.emplace(AsciiLower(bundle.file), bundle.file);
        if (!fresh)
            Fail(where, "its file name clashes with \"" + clash->second + "\" (names must differ in more than letter case)");
        if (bundle.record == RecordKind::Depend && !dependNames.insert(bundle.recordName).second)
            Fail(where, "dependency name \"" + bundle.recordName + "\" is used twice");
        if (bundle.record == RecordKind::Group) {
            if (!groupKeys.insert(bundle.recordName).second)
                Fail(where, "group key \"" + bundle.recordName + "\" is used twice");
            // The set sorts its keys, so pack file order, which decides the lookup below, is kept
            // separately.
            groupOrder.push_back(bundle.recordName);
        }
        for (auto const& asset : bundle.assets) {
            // Asset paths must be unique across bundles of every record kind, and also within one
            // bundle.
            auto [other, added] = assetBundle.emplace(asset.path, bundle.file);
            if (!added)
                Fail(where, "asset path \"" + asset.path + "\" is also in bundle \"" + other->second + "\"");
            if (bundle.record == RecordKind::File)
                fileAssets.insert(asset.path);
        }
    }

    // The key may occur anywhere in the path and the first listed key wins, not the longest. With
    // the keys "ui/" and "ui/shop/" in that order, "ui/shop/a.png" yields "ui/", so the longer key
    // has to be listed first. The returned pointer refers into groupOrder, which must not change
    // while it is in use.
    auto groupOf = [&](std::string const& path) -> std::string const* {
        for (auto const& key : groupOrder) {
            if (path.find(key) != std::string::npos)
                return &key;
        }
        return nullptr;
    };
    for (auto const& bundle : pack.bundles) {
        auto where = "bundle \"" + bundle.file + "\"";
        for (auto const& name : bundle.dependencies) {
            if (!dependNames.contains(name) && !fileAssets.contains(name) && !groupKeys.contains(name))
                Fail(where, "dependency \"" + name + "\" names no dependency name, file asset path or group key of the package");
        }
        // Assets of a depend bundle skip the lookup checks, so their paths may contain a group
        // key.
        if (bundle.record == RecordKind::Depend)
            continue;
        for (auto const& asset : bundle.assets) {
            auto const* key = groupOf(asset.path);
            if (bundle.record == RecordKind::File && key)
                Fail(where, "asset path \"" + asset.path + "\" contains group key \"" + *key + "\": the runtime would look for it in that group's bundle");
            // Two cases fail here: no key occurs in the path, or the key of an earlier group does.
            // The message says which, because the first calls for another path or key and the
            // second for another order.
            if (bundle.record == RecordKind::Group && (!key || *key != bundle.recordName)) {
                Fail(where, "asset path \"" + asset.path + "\" " + (key ? "first matches group key \"" + *key + "\" (keys are tried in pack file order)" : "does not contain the group key \"" + bundle.recordName + "\"") + ": the runtime would not find it in this bundle");
            }
        }
    }

    // Shader paths are compared among themselves and not with the asset paths of the bundles.
    std::set<std::string> shaderPaths;
    for (auto const& shader : pack.shaders) {
        if (!shaderPaths.insert(shader.path).second)
            Fail("shaders", "shader path \"" + shader.path + "\" is listed twice");
    }
}

}

std::string ShaderBundleName(std::string_view package)
{
    return ShaderBundleFileName(package);
}

// Gives the words that ReadPackageType understands, which differ from those in the pack file:
// "encrypt" there becomes "true" here, and reading "true" gives Encrypt again. A value outside the
// enum falls through to "false", which reads back as Normal.
std::string_view PackageTypeWord(PackageType type)
{
    switch (type) {
    case PackageType::Normal:
        return "false";
    case PackageType::Encrypt:
        return "true";
    case PackageType::Origin:
        return "origin";
    }
    return "false";
}

Velmor::Result<PackFile> PackFile::Parse(std::string_view text, PackOverrides const& overrides)
{
    auto document = Velmor::ReadStrictJson(text, "pack file");
    if (!document) {
        // The prefix only selects the wording, so that the sentence reads "the pack file is not
        // valid JSON". If the reader's text changed, the error would still be returned, in the
        // other form.
        auto const& failure = document.GetError().message;
        if (failure.starts_with("not valid JSON"))
            return Velmor::Error { "the pack file is " + failure };
        return Velmor::Error { "bad pack file: " + failure };
    }
    Json json = std::move(document).Value();
    try {
        CheckKeys(json, "pack file", { "package", "version", "packageType", "buildTime", "xorKey", "bundles", "shaders", "hotAssembly" });
        PackFile pack;
        pack.package = String(json, "pack file", "package", true);
        if (!IsPackageName(pack.package))
            Fail("package", "\"" + pack.package + "\" is not a package name (ASCII letters, digits, \"_\", \"-\" and \".\")");

        auto version = json.find("version");
        // A number written with a fraction, such as 3.0, is refused even when its value is whole.
        if (version == json.end() || !version->is_number_integer())
            Fail("version", "must be an integer");
        auto value = version->get<int64_t>();
        // Large unsigned values need their own test, because converting them to int64_t wraps:
        // 18446744073709551615 becomes -1 and would pass the signed range check below.
        if (version->is_number_unsigned() && version->get<uint64_t>() > uint64_t(INT32_MAX))
            Fail("version", "must fit in a signed 32-bit integer");
        if (value < INT32_MIN || value > INT32_MAX)
            Fail("version", "must fit in a signed 32-bit integer");
        pack.version = static_cast<int32_t>(value);

        if (json.contains("packageType")) {
            auto word = String(json, "pack file", "packageType", true);
            if (word == "normal")
                pack.packageType = PackageType::Normal;
            else if (word == "encrypt")
                pack.packageType = PackageType::Encrypt;
            else if (word == "origin")
                pack.packageType = PackageType::Origin;
            else
                Fail("packageType", "unknown package type \"" + word + "\" (normal, encrypt, origin)");
        }
        if (json.contains("buildTime")) {
            auto time = String(json, "pack file", "buildTime", true);
            // The build time is the first field of the version log header. With "a|b" and version
            // 7 the line would start "a|b|7", and a reader would take "b" for the version. An
            // empty text is accepted.
            if (time.find('|') != std::string::npos || HasControl(time))
                Fail("buildTime", "may not contain \"|\" or control characters");
            pack.buildTime = std::move(time);
        }
        if (json.contains("xorKey"))
            pack.xorKey = ParseKeySource(json["xorKey"], "xorKey");

        auto bundles = json.find("bundles");
        if (bundles == json.end() || !bundles->is_array())
            Fail("bundles", "must be an array");
        for (size_t i = 0; i < bundles->size(); ++i)
            pack.bundles.push_back(ParseBundle((*bundles)[i], "bundles[" + std::to_string(i) + "]"));

        if (json.contains("shaders")) {
            auto const& shaders = json["shaders"];
            if (!shaders.is_array())
                Fail("shaders", "must be an array");
            for (size_t i = 0; i < shaders.size(); ++i)
                pack.shaders.push_back(ParseAsset(shaders[i], "shaders[" + std::to_string(i) + "]", Engine::AssetType::Shader));
        }
        // The override wins, but a key source in the file has been parsed by now, so a malformed
        // one is still an error.
        if (overrides.xorKey.IsSet())
            pack.xorKey = overrides.xorKey;
        if (json.contains("hotAssembly")) {
            pack.hotAssembly = ParseHotAssembly(json["hotAssembly"], "hotAssembly");
            if (overrides.aesKey.IsSet())
                pack.hotAssembly->aesKey = overrides.aesKey;
            if (overrides.signingKey.IsSet())
                pack.hotAssembly->signingKey = overrides.signingKey;
            // Comes after the overrides, so a key from either place will do. The signing key stays
            // optional.
            if (!pack.hotAssembly->aesKey.IsSet())
                Fail("hotAssembly", "the hot assembly needs an AES key (\"aesKey\", --aes-key-file or --aes-key-env)");
            // Needs the listed bundles, to detect name clashes, and the final signing key, to
            // decide on the signature bundle. It must run before CheckRecords so that the added
            // bundles are checked like the others.
            PlaceHotAssembly(pack);
        } else if (overrides.aesKey.IsSet() || overrides.signingKey.IsSet()) {
            // A key that would have no effect is reported instead of ignored. An XOR key override
            // does not count, since it applies without a hot assembly.
            Fail("pack file", "an assembly key was given but the pack file has no \"hotAssembly\"");
        }
        CheckRecords(pack);
        return pack;
    } catch (ParseError const& error) {
        return Velmor::Error { "bad pack file: " + error.message };
    } catch (Json::exception const& error) {
        // Covers exceptions raised by the JSON library itself during the reads above, so they too
        // reach the caller as an error result.
        return Velmor::Error { std::string("bad pack file: ") + error.what() };
    }
}

}
