#include "host/hotcode/dll_mgr.h"

#include "host/hotcode/const_mgr.h"
#include "host/hotcode/crypto_mgr.h"
#include "host/hotcode/file_mgr.h"
#include "host/host_error.h"
#include "host/hotcode/v_stream.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_mgr.h"
#include "platform/engine/assets/asset_bundle.h"

#include <filesystem>
#include <optional>

namespace Velmor::Core {

namespace {

// The suffix test is exact and case-sensitive: "A.dll" stays as it is, while "A.DLL" becomes
// "A.DLL.dll".
std::string WithExtension(std::string text, std::string_view extension)
{
    if (!text.ends_with(extension))
        text += extension;
    return text;
}

// Adds no separator, so `folder` must end with a slash, as the ConstMgr folders do.
std::string Joined(std::string_view folder, std::string_view name)
{
    std::string path { folder };
    path += name;
    return path;
}

// The raw bytes of the text asset at `path` in the default package, or none when there is none.
// Any other kind of asset at the path is a type error.
std::optional<std::vector<uint8_t>> LoadTextAssetBytes(std::string const& path)
{
    auto asset = AssetMgr::Load(path, Tolva::AssetComponentConfig::DefaultBundlePackageName);
    if (!asset)
        return std::nullopt;
    auto* text = dynamic_cast<Engine::TextAsset*>(asset.Get());
    if (!text)
        throw HostError(HostErrorKind::InvalidCast, "the asset at " + path + " is a " + std::string(asset->TypeName()) + ", not a text asset");
    return text->bytes;
}

}

std::string DllMgr::GetDllInEditorPath(std::string_view name)
{
    return WithExtension(Joined(ConstMgr::DLLSourceFolder, name), ConstMgr::DLLExtension);
}

// Only ".bytes" is looked for: "HotUpdateScripts" gives "HotUpdateScripts.bytes", but
// "HotUpdateScripts.dll" gives "HotUpdateScripts.dll.bytes".
std::string DllMgr::GetDllInRuntimePath(std::string_view name)
{
    return WithExtension(Joined(ConstMgr::DLLBytesFolder, name), ConstMgr::BytesExtension);
}

std::string DllMgr::GetPdbInEditorPath(std::string_view name)
{
    return WithExtension(Joined(ConstMgr::PdbSourceFolder, name), ConstMgr::PdbExtension);
}

// The inner call has to add ".pdb" first: "A" and "A.pdb" both end up as "A.pdb.bytes".
std::string DllMgr::GetPdbInRuntimePath(std::string_view name)
{
    return WithExtension(WithExtension(Joined(ConstMgr::PdbBytesFolder, name), ConstMgr::PdbExtension), ConstMgr::BytesExtension);
}

std::vector<uint8_t> DllMgr::GetDllBytes(std::string_view name, bool editor)
{
    // Declared outside the branches so that the error at the end can name the path that was tried.
    // A project file that exists but cannot be read ends in that same error.
    std::string path;
    if (editor) {
        path = GetDllInEditorPath(name);
        if (FileMgr::HasFile(path)) {
            if (auto bytes = FileMgr::FileToByte(path))
                return std::move(*bytes);
        }
    } else {
        path = GetDllInRuntimePath(name);
        if (auto bytes = LoadTextAssetBytes(path))
            return std::move(*bytes);
    }
    throw HostError(HostErrorKind::FileNotFound, "DLL not found in: " + path);
}

int DllMgr::PdbAgeSeconds(std::chrono::nanoseconds dllMinusPdb)
{
    // Truncation toward zero keeps the sign of the difference in the component.
    auto totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(dllMinusPdb).count();
    return int(totalSeconds % 60);
}

std::vector<uint8_t> DllMgr::GetPdbBytes(std::string_view name, bool editor)
{
    if (editor) {
        namespace fs = std::filesystem;
        std::string dll = GetDllInEditorPath(name);
        std::string pdb = GetPdbInEditorPath(name);
        if (FileMgr::HasFile(pdb)) {
            std::error_code error;
            auto pdbTime = fs::last_write_time(pdb, error);
            auto dllTime = fs::last_write_time(dll, error);
            // A missing assembly reads as the oldest time, which never makes the symbols stale.
            int seconds = error ? 0 : PdbAgeSeconds(dllTime - pdbTime);
            if (seconds < 30) {
                if (auto bytes = FileMgr::FileToByte(pdb))
                    return std::move(*bytes);
                // The file exists but could not be read. FileToByte has logged that, and the
                // caller gets empty symbols instead of an exception.
                return {};
            }
        }
        // Reached both when the symbol file is missing and when it is judged stale.
        throw HostError(HostErrorKind::InvalidOperation, "Pdb is invalid");
    }
    std::string path = GetPdbInRuntimePath(name);
    if (auto bytes = LoadTextAssetBytes(path))
        return std::move(*bytes);
    throw HostError(HostErrorKind::FileNotFound, "Pdb not found in: " + path);
}

// The suffix goes after the complete runtime path: "HotUpdateScripts" gives a path ending in
// "HotUpdateScripts.bytes.sig".
std::string DllMgr::GetDllSignatureInRuntimePath(std::string_view name)
{
    return GetDllInRuntimePath(name) + ".sig";
}

std::optional<std::vector<uint8_t>> DllMgr::GetDllSignatureBytes(std::string_view name)
{
    return LoadTextAssetBytes(GetDllSignatureInRuntimePath(name));
}

void DllMgr::SimulateEncryption(std::vector<uint8_t>& source, std::string_view key)
{
    // KeyLength counts UTF-16 units, while AesEncrypt uses the UTF-8 bytes of the key; the two
    // agree for ASCII keys.
    if (KeyLength(key) != 16)
        throw HostError(HostErrorKind::InvalidOperation, "key to encrypt has to be length of 16");
    // The result is a new, longer vector (100 bytes become 112, 16 become 32), so `source` is
    // replaced only once it has been read. On failure CryptoMgr has already logged the reason.
    auto encrypted = CryptoMgr::AesEncrypt(source, key);
    source = encrypted ? std::move(*encrypted) : std::vector<uint8_t> {};
}

}
