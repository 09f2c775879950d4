#pragma once

#include "content/pack/pack_file.h"
#include "content/pack/pack_inputs.h"
#include "platform/core/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tolva::Pack {

// One file of a package directory.
struct PackageFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// One asset as it went into a bundle.
struct BundleEntry {
    std::string path;
    Engine::AssetType type = Engine::AssetType::TextAsset;
    std::vector<uint8_t> data;
};

// What a bundle file holds, entries in the order written (by asset path).
struct BundleContents {
    std::string file;
    std::vector<BundleEntry> entries;
};

// A package in memory: its files sorted by name (ordinal), byte-for-byte the same for the same
// pack file, sources and inputs, and what each bundle file holds.
struct BuiltPackage {
    std::string package;
    std::vector<PackageFile> files;
    std::vector<BundleContents> bundles; // sorted by file name

    // The named file, or null. Valid while the package lives.
    PackageFile const* Find(std::string_view name) const;
};

// Builds every file of the package: the bundles (XOR-protected when a key is given), the shader
// bundle, the three manifests and the version log. Reads the source files; writes nothing. Any
// thread.
Velmor::Result<BuiltPackage> BuildPackage(PackFile const& pack, PackInputs const& inputs);

}
