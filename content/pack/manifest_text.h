#pragma once

#include "content/pack/pack_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tolva::Pack {

// One manifest record: its fields, joined by "|" between "<" and ">".
using ManifestRecord = std::vector<std::string>;

// Manifest text: one record per line, each line ending in a line feed. Any thread.
std::string ManifestText(std::vector<ManifestRecord> const& records);

// One bundle file as the version log lists it.
struct VersionEntry {
    std::string file;
    int64_t size = 0;
    uint32_t crc = 0;
};

// "VersionLogs.txt": the header build time|version|type, then one line name|size|crc per entry in
// the order given; every line ends in a line feed. Any thread.
std::string VersionLogText(std::string_view buildTime, int32_t version, PackageType type, std::vector<VersionEntry> const& entries);

}
