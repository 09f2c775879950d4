#pragma once

#include <string_view>

// The names of the files a package directory holds beside its bundles, on the server and on the
// device: the one place they are spelt.
namespace Tolva {

// The manifests: asset paths, dependencies and groups, each to its bundle.
inline constexpr std::string_view kFileLogsFileName = "FileLogs.txt";
inline constexpr std::string_view kDependLogsFileName = "DependLogs.txt";
inline constexpr std::string_view kGroupLogsFileName = "GroupLogs.txt";
inline constexpr std::string_view kManifestFileNames[] = { kFileLogsFileName, kDependLogsFileName, kGroupLogsFileName };

// The version log (server and device) and the CRC log (device only).
inline constexpr std::string_view kVersionLogFileName = "VersionLogs.txt";
inline constexpr std::string_view kCrcLogFileName = "CRCLog.txt";

// A signed package carries, beside its version log, the version log's Ed25519 signature and a list
// of the SHA-256 of every other file (bundles and manifests), itself signed.
inline constexpr std::string_view kVersionLogSignatureFileName = "VersionLogs.txt.sig";
inline constexpr std::string_view kFileHashesFileName = "FileHashes.txt";
inline constexpr std::string_view kFileHashesSignatureFileName = "FileHashes.txt.sig";

// The five text files of a package directory, which no bundle may replace.
inline constexpr std::string_view kPackageLogFileNames[] = { kFileLogsFileName, kDependLogsFileName, kGroupLogsFileName, kVersionLogFileName, kCrcLogFileName };
// The signature files of a signed package, reserved the same way.
inline constexpr std::string_view kSignatureFileNames[] = { kVersionLogSignatureFileName, kFileHashesFileName, kFileHashesSignatureFileName };

}
