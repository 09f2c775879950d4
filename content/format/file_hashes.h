#pragma once

#include "platform/core/result.h"
#include "content/format/package_file_names.h"
#include "platform/crypto/sha256.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tolva {

// Signatures (kVersionLogSignatureFileName, kFileHashesSignatureFileName) are the 64 raw signature bytes.

using FileHashes = std::unordered_map<std::string, Crypto::Sha256Digest>;

// One line per file, "name|sha256 in lower-case hex", in the order given.
std::string FormatFileHashes(std::vector<std::pair<std::string, Crypto::Sha256Digest>> const& files);

// The hashes of a FileHashes.txt text, within the limits of the other logs; a malformed line or a
// name given twice is an error. Any thread.
Velmor::Result<FileHashes> ReadFileHashes(std::string_view text);

}
