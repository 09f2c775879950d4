/*
 * Keeps one process-wide set of image digests, which Accept fills and Contains searches.
 */
#include "platform/interp/verified_images.h"

#include <set>

namespace Interp {

namespace {

std::set<Crypto::Sha256Digest>& Digests()
{
    // Built on first use, so static initialization order does not matter.
    static std::set<Crypto::Sha256Digest> digests;
    return digests;
}

}

void VerifiedImages::Accept(Crypto::Sha256Digest const& image)
{
    Digests().insert(image);
}

bool VerifiedImages::Contains(Crypto::Sha256Digest const& image)
{
    return Digests().contains(image);
}

}
