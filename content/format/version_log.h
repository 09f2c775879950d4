#pragma once

#include "platform/core/result.h"
#include "content/format/package_file_names.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Tolva {

// The package type of a server's version log header (stored as a 32-bit integer).
enum class PackageType : int32_t {
    Normal = 0,
    Encrypt = 1,
    Origin = 2,
};


// What the device uses when it has no readable version log: build time "INIT", version 0.
inline constexpr std::string_view kInitialVersionLog = "INIT|0";

// One entry line of a version log. FileName points into the parsed text.
struct VersionLogEntry {
    std::string_view FileName;
    int64_t Size = 0;
    uint32_t Crc = 0;
};

// Field 2 of a server header: exactly "origin" is Origin; otherwise a boolean (case and surrounding
// white space ignored) gives Encrypt for true and Normal for false; any other text is Normal.
PackageType ReadPackageType(std::string_view field);

// The version (field 1) of a header line. A server header must have at least three fields; a local
// one at least two. The error says what is wrong with the line.
Velmor::Result<int32_t> ReadHeaderVersion(std::string_view headerLine, bool isServerHeader);

// Field 0 of a header line, the build time ("" when the line is empty).
std::string_view ReadHeaderBuildTime(std::string_view headerLine);

// An entry line: at least three fields, a signed 64-bit size and an unsigned 32-bit CRC; further
// fields are ignored.
Velmor::Result<VersionLogEntry> ReadVersionLogEntry(std::string_view line);

// Text that quotes a line in an error message, cut short when it is long.
std::string QuoteLine(std::string_view line);

}
