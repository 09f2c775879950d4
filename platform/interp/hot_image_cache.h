#pragma once

#include "platform/crypto/sha256.h"
#include "platform/interp/fwd.h"

#include <string>

namespace Interp {

// Hot images opened once per distinct content (code and symbols) and held open for the process: a hot
// reload of the same build loads the open image into its new domain, so that neither its bytes nor its
// classes are made again. Process-wide; main thread.
class HotImageCache {
public:
    // The open image of that code and symbols (zero without symbols), or null.
    static MonoImage* Find(Crypto::Sha256Digest const& code, Crypto::Sha256Digest const& symbols);
    // Keeps `image` (one reference of it) for that content.
    static void Add(Crypto::Sha256Digest const& code, Crypto::Sha256Digest const& symbols, MonoImage* image);
    // A name no image opened before had: Mono keeps opened images by name and hands an earlier image
    // back for a known name, and a new boot may load a new build under the same assembly name.
    static std::string NewImageName(int domainId);
};

}
