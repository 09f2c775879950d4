#pragma once

#include "content/pack/package_builder.h"
#include "platform/core/result.h"

#include <filesystem>

namespace Tolva::Pack {

// Writes the package to `outRoot`/package and returns that directory. The files are written into a
// new directory beside it first, which then replaces the old one, so no file of an earlier run is
// left over and a failed run leaves the old package as it was. An existing directory is replaced
// only when it is empty or holds a "VersionLogs.txt" (an earlier package). Any thread.
Velmor::Result<std::filesystem::path> WritePackageDirectory(BuiltPackage const& package, std::filesystem::path const& outRoot);

}
