#pragma once

#include "platform/core/regular_file.h"
#include "platform/core/result.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace Tolva::Pack {

// The file `relative` names inside `sourceDir`. Refused: an empty, absolute or rooted path, a drive
// prefix, a NUL, a "\" and any "." or ".." segment, so that a pack file can only reach files inside
// its source folder. `what` names the field in the error. Any thread.
Velmor::Result<std::filesystem::path> ResolveSourcePath(std::filesystem::path const& sourceDir, std::string_view relative, std::string_view what);

// The bytes of the file `relative` names inside `sourceDir` (rules of ResolveSourcePath). Also
// refused: a missing or unreadable file, anything but a regular file, a file larger than
// `maxBytes` (checked before it is read), and a file that symbolic links place outside the folder.
// Any thread.
Velmor::Result<std::vector<uint8_t>> ReadSourceFile(std::filesystem::path const& sourceDir, std::string_view relative, std::string_view what,
    uint64_t maxBytes = Velmor::kSourceAssetMaxBytes);

// Whether `name` can be one file name of a package directory (a bundle file): non-empty, not "." or
// "..", and free of "/", "\", ":", NUL, control characters and the manifest separators "<", ">" and
// "|". Any thread.
bool IsPackageFileName(std::string_view name);

}
