#pragma once

#include "content/pack/pack_file.h"
#include "content/pack/package_builder.h"
#include "platform/core/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Tolva::Pack {

// One run of the content tool.
struct PackRequest {
    std::filesystem::path sourceDir;
    std::filesystem::path packFile;
    std::filesystem::path outRoot; // the package is written to outRoot/package
    PackOverrides overrides;
    std::optional<std::string> buildTime;
    std::optional<VerifiedImage> verifiedImage; // see PackInputs
};

struct PackOutcome {
    std::filesystem::path packageDir;
    BuiltPackage package;
};

// Reads the pack file, its secrets and sources and builds the package in memory (`outRoot` unused).
// The build time as for RunPack. Any thread.
Velmor::Result<BuiltPackage> BuildPack(PackRequest const& request);

// Reads the pack file, its secrets and sources, builds the package and writes its directory. The
// build time falls back to SOURCE_DATE_EPOCH, then the clock. Any thread.
Velmor::Result<PackOutcome> RunPack(PackRequest const& request);

// The plain hot assembly the request's pack file names (none when it names none), read as RunPack
// reads it, for a verifier to look at first; fails as RunPack would on the pack file, its secrets
// and the assembly's file. Any thread.
Velmor::Result<std::optional<std::vector<uint8_t>>> ReadPackedAssembly(PackRequest const& request);

}
