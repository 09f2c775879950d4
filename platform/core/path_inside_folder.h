#pragma once

#include "platform/core/regular_file.h"
#include "platform/core/result.h"

#include <filesystem>
#include <string_view>

namespace Velmor {

// Whether `path` lies in `folder`, both absolute with their links resolved, compared by whole
// components (so "/a/bc" is not inside "/a/b").
bool IsPathInside(std::filesystem::path const& folder, std::filesystem::path const& path);

// Whether `relative` is a path of plain names separated by "/": not empty, not absolute, no empty,
// "." or ".." segment, no backslash, no NUL.
bool IsPlainRelativePath(std::string_view relative);

// Opens the regular file `relative` names inside `folder` (rules of RegularFile::Open). The path must
// be plain, and the file opened must lie in the folder once every symbolic link is resolved: decided
// on the open descriptor, so a link swapped in after the check cannot lead out. Errors name the
// folder as `folderName` (its path when empty). Any thread.
Result<RegularFile> OpenInsideFolder(std::filesystem::path const& folder, std::string_view relative, uint64_t maxBytes, std::string_view folderName = {});

}
