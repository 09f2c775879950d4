#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// Where the hot assembly and its symbol file are found in each asset mode, their bytes, and the
// encryption that makes a project's plain assembly look like the shipped one. Errors are
// HostError. Main thread.
class DllMgr {
public:
    // "Assets/HotUpdateResources/Dll/Hidden~/" + name, ".dll" appended unless already there.
    static std::string GetDllInEditorPath(std::string_view name);
    // "Assets/HotUpdateResources/Dll/" + name, ".bytes" appended unless already there.
    static std::string GetDllInRuntimePath(std::string_view name);
    // "Assets/HotUpdateResources/Dll/Hidden~/" + name, ".pdb" appended unless already there.
    static std::string GetPdbInEditorPath(std::string_view name);
    // "Assets/HotUpdateResources/Dll/" + name, then ".pdb" and ".bytes", each unless already there.
    static std::string GetPdbInRuntimePath(std::string_view name);

    // The assembly: the plain project file when `editor`, else the encrypted text asset of the
    // default package. Raises a file-not-found error "DLL not found in: " + path when absent.
    static std::vector<uint8_t> GetDllBytes(std::string_view name, bool editor);
    // The symbol file. When `editor` it must not be stale against the assembly (else "Pdb is
    // invalid"); otherwise it is a text asset ("Pdb not found in: " + path when absent).
    static std::vector<uint8_t> GetPdbBytes(std::string_view name, bool editor);
    // Path of the detached signature of the shipped assembly: the runtime path + ".sig".
    static std::string GetDllSignatureInRuntimePath(std::string_view name);
    // The signature's bytes from the default package, or none when it has none.
    static std::optional<std::vector<uint8_t>> GetDllSignatureBytes(std::string_view name);
    // Replaces `source` by its PKCS#7 AES-ECB encryption with `key`, as the build encrypts the
    // shipped assembly (empty when the encryption fails). `key` must have 16 characters.
    static void SimulateEncryption(std::vector<uint8_t>& source, std::string_view key);

    // The seconds component (-59..59, with the sign of the difference) of `dllTime` - `pdbTime`;
    // a symbol file is fresh when it is below 30.
    static int PdbAgeSeconds(std::chrono::nanoseconds dllMinusPdb);
};

}
