/*
 * Finds an open image by the digests of its code and symbols, which both have to match, and makes
 * names for new images.
 */
#include "platform/interp/hot_image_cache.h"

#include <vector>

namespace Interp {

namespace {

struct SharedImage {
    Crypto::Sha256Digest code;
    Crypto::Sha256Digest symbols;
    MonoImage* image;
};

struct Images {
    std::vector<SharedImage> open;
    int nextName = 1;
};

Images& State()
{
    static Images images;
    return images;
}

}

MonoImage* HotImageCache::Find(Crypto::Sha256Digest const& code, Crypto::Sha256Digest const& symbols)
{
    for (SharedImage const& shared : State().open) {
        if (shared.code == code && shared.symbols == symbols)
            return shared.image;
    }
    return nullptr;
}

void HotImageCache::Add(Crypto::Sha256Digest const& code, Crypto::Sha256Digest const& symbols, MonoImage* image)
{
    State().open.push_back({ code, symbols, image });
}

std::string HotImageCache::NewImageName(int domainId)
{
    // The counter is process-wide, so a reused domain id still gives a new name: hot-2-1.dll, then
    // hot-2-2.dll.
    return "hot-" + std::to_string(domainId) + "-" + std::to_string(State().nextName++) + ".dll";
}

}
