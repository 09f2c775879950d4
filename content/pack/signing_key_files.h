#pragma once

#include "platform/core/result.h"

#include <filesystem>
#include <string>

namespace Tolva::Pack {

struct SigningKeyFiles {
    std::filesystem::path privateKey; // prefix + ".key", PKCS#8 PEM, readable by the owner only
    std::filesystem::path publicKey; // prefix + ".pub", SubjectPublicKeyInfo PEM
};

// Generates an Ed25519 key pair and writes it beside `prefix`. Existing files are never
// overwritten. Any thread.
Velmor::Result<SigningKeyFiles> WriteSigningKeyFiles(std::string const& prefix);

}
