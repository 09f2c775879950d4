#pragma once

#include "platform/core/result.h"
#include "content/format/package_file_names.h"

#include <string>
#include <string_view>

namespace Tolva {

// Bundle file names come from the server's version log: "\" separates directories (a "/" is taken
// as a separator too when a name is checked).


// Files of the update itself (partial downloads, temporary files of atomic writes) start with this,
// so a bundle name starting with it could be swept away as a leftover.
inline constexpr std::string_view kReservedFilePrefix = ".velmor-";

// Refuses a name that could reach outside the package directory or replace a file of the update:
// empty, absolute, with an empty, "." or ".." segment, a drive prefix ("C:"), a NUL, a segment
// starting with kReservedFilePrefix, or one of kPackageLogFileNames (letter case ignored). The error
// quotes the name.
Velmor::Result<void> CheckBundleFileName(std::string_view name);

// The shader bundle's file name of a package: "shader_" and the package name in lower case.
std::string ShaderBundleFileName(std::string_view bundlePackageName);

// ASCII letters compared without case.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view word);

// The name as a path relative to the package directory: every "\" becomes "/".
std::string LocalBundleFilePath(std::string_view name);

// The name as the URL path below the package: without "\", the whole name escaped as one segment;
// with "\", each segment escaped and the segments joined by "/".
std::string BundleFileUrlPath(std::string_view name);

}
