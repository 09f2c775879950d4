#pragma once

#include "content/pack/package_builder.h"
#include "platform/core/result.h"

#include <filesystem>

namespace Tolva::Pack {

// Writes the package to `outRoot`/package and returns that directory. The files are written into a
// new directory beside it first, which then replaces the old one, so no file of an earlier run is
// left over and a failed run leaves the old package as it was. An existing directory is replaced
// only when it is empty or holds a "VersionLogs.txt" (an earlier package). Leftovers of runs that
// are gone are recovered first (RecoverPackageDirectories). Any thread.
// Cleans up after earlier runs that ended (were killed) while writing into `outRoot`: each run
// writes outRoot/".P.new.PID", moves outRoot/P aside to ".P.old.PID", moves the new one in and
// removes the old one. For a run whose PID is gone, a package P found moved aside with no P in its
// place gets the swap finished (the new directory is complete once the old one has been moved
// aside) or, without a new directory, the old package back; the run's other leftovers are removed.
// Runs still alive are left alone. Any thread.
void RecoverPackageDirectories(std::filesystem::path const& outRoot);

Velmor::Result<std::filesystem::path> WritePackageDirectory(BuiltPackage const& package, std::filesystem::path const& outRoot);

}
