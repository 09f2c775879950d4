// libFuzzer target for the structural check of hot assembly images (Mono not involved): any bytes
// are accepted or refused as a BadImageFormatException, reading nothing outside them.

#include "fuzz/fuzz_check.h"
#include "platform/interp/verify/image_check.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // A copy of exactly `size` bytes, so ASan sees any read past the image.
    auto copy = std::make_unique<std::byte[]>(size);
    if (size)
        std::memcpy(copy.get(), data, size);
    auto checked = Interp::Internal::CheckImage({ copy.get(), size });
    if (!checked)
        FuzzSupport::Check(checked.GetError().typeName == "System.BadImageFormatException", "image_check_fuzz", "a refusal of another type");
    return 0;
}
