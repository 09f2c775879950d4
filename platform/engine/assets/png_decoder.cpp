/*
 * Decodes a PNG held in memory through libpng's simplified API. The signature, the header, the
 * side lengths and the byte count are checked in that order, and only then is the pixel buffer
 * allocated and filled.
 */
#include "platform/engine/assets/png_decoder.h"

#include <png.h>

#include <string>

namespace Engine {

Velmor::Result<DecodedImage> DecodePng(std::span<uint8_t const> png, size_t maxBytes)
{
    // The length test must come first, because png_sig_cmp reads eight bytes.
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0)
        return Velmor::Error { "not a PNG file (bad signature)" };
    // The simplified API keeps libpng's longjmp error handling inside libpng.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return Velmor::Error { std::string("PNG header unreadable: ") + image.message };
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide) {
        std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        png_image_free(&image);
        return Velmor::Error { "PNG image of " + size + " pixels is outside 1.." + std::to_string(kMaxImageSide) + " per side" };
    }
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, so that is set first. At four bytes a pixel, 100x50
    // needs 20000 bytes; 8192x8192 needs 268435456, which still fits 32 bits.
    if (size_t(PNG_IMAGE_SIZE(image)) > maxBytes) {
        std::string message = "PNG image of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels decodes to "
            + std::to_string(PNG_IMAGE_SIZE(image)) + " bytes, more than the " + std::to_string(maxBytes) + " bytes allowed";
        png_image_free(&image);
        return Velmor::Error { std::move(message) };
    }
    DecodedImage decoded;
    decoded.width = int(image.width);
    decoded.height = int(image.height);
    decoded.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, matching the size reserved above.
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return Velmor::Error { "PNG data unreadable: " + message };
    }
    return decoded;
}

}
