#pragma once

#include "platform/crypto/sha256.h"

namespace Interp {

// The SHA-256 digests of hot images whose code passed the verifier in this process or was vouched for
// by a statement the publisher signed: loading exactly those bytes again skips the verifier. Only the
// digest is kept. Process-wide; main thread.
class VerifiedImages {
public:
    static void Accept(Crypto::Sha256Digest const& image);
    static bool Contains(Crypto::Sha256Digest const& image);
};

}
