/*
 * Reads the packed assembly, loads its decrypted bytes into a fresh interpreter domain and, if
 * they load, stores their SHA-256 and the domain's bindings identity in the request.
 */
#include "tools/pack_verifier.h"

#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"

namespace Tools {

Velmor::Result<void> VerifyPackedAssembly(Tolva::Pack::PackRequest& request)
{
    auto image = TRY(Tolva::Pack::ReadPackedAssembly(request));
    // No image to check counts as success, and request.verifiedImage stays as it was.
    if (!image)
        return {};
    auto domain = Interp::Domain::Create();
    if (!domain)
        return Velmor::Error { "the hot assembly cannot be verified: " + domain.GetError().FullText() };
    // What a device loads, padding included, is what is verified and vouched for.
    auto loaded = Tolva::DecryptedImageOf(*image);
    Interp::MemoryStream code(Interp::MemoryStream::FromBytes(loaded));
    if (auto assembly = domain.Value()->LoadAssembly(code); !assembly)
        return Velmor::Error { "the hot assembly does not pass the verifier: " + assembly.GetError().FullText() };
    request.verifiedImage = Tolva::VerifiedImage { Crypto::Sha256Of(loaded), domain.Value()->BindingsIdentity() };
    return {};
}

}
