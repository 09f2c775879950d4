#pragma once

#include "platform/core/result.h"
#include "platform/crypto/sha256.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tolva {

// A signed package carries, beside its version log, the version log's Ed25519 signature and a list
// of the SHA-256 of every other file (bundles and manifests), itself signed. Signatures are the 64
// raw signature bytes.
inline constexpr std::string_view kVersionLogSignatureFileName = "VersionLogs.txt.sig";
inline constexpr std::string_view kFileHashesFileName = "FileHashes.txt";
inline constexpr std::string_view kFileHashesSignatureFileName = "FileHashes.txt.sig";

using FileHashes = std::unordered_map<std::string, Crypto::Sha256Digest>;

// One line per file, "name|sha256 in lower-case hex", in the order given.
std::string FormatFileHashes(std::vector<std::pair<std::string, Crypto::Sha256Digest>> const& files);

// The hashes of a FileHashes.txt text, within the limits of the other logs; a malformed line or a
// name given twice is an error. Any thread.
Velmor::Result<FileHashes> ReadFileHashes(std::string_view text);

}
