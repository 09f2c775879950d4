#pragma once

#include "platform/core/result.h"

#include <string>
#include <string_view>

namespace Tolva {

// Bundle file names come from the server's version log: "\" separates directories (a "/" is taken
// as a separator too when a name is checked).

// Refuses a name that could reach outside the package directory: empty, absolute, with an empty,
// "." or ".." segment, a drive prefix ("C:") or a NUL. The error quotes the name.
Velmor::Result<void> CheckBundleFileName(std::string_view name);

// The name as a path relative to the package directory: every "\" becomes "/".
std::string LocalBundleFilePath(std::string_view name);

// The name as the URL path below the package: without "\", the whole name escaped as one segment;
// with "\", each segment escaped and the segments joined by "/".
std::string BundleFileUrlPath(std::string_view name);

}
