#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// Whole-file operations. Read and write failures go to the engine's exception log. Main thread.
class FileMgr {
public:
    // Whether a regular file exists at `path`.
    static bool HasFile(std::string_view path);
    // Deletes the file at `path` if there is one, then the directory at `path` with its contents.
    static void Delete(std::string_view path);
    // The whole file, or none when it cannot be read.
    static std::optional<std::vector<uint8_t>> FileToByte(std::string_view fileUrl);
    // Creates or truncates `fileName` and writes every byte; false when that fails.
    static bool ByteToFile(std::span<uint8_t const> byteArray, std::string_view fileName);
};

}
