/*
 * Converts between PNG files and tightly packed 8-bit RGBA pixels with libpng's simplified API.
 * Writing encodes the whole image in memory before the file is touched, so a failed encode leaves
 * an existing file as it was. Reading checks the header's dimensions before allocating pixels.
 */
#include "platform/render/png_file.h"

#include "platform/core/atomic_file.h"

#include <png.h>

#include <vector>

namespace Engine::Render {

Velmor::Result<void> WritePng(std::string const& path, Pixels const& pixels)
{
    // A 2 x 3 image needs exactly 24 bytes. Widening to size_t first keeps the product from
    // overflowing int.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
        return Velmor::Error { path + ": no pixels to write" };
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(pixels.width);
    image.height = png_uint_32(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // A macro that takes the image itself, not its address, and runs the encoder without a buffer
    // to learn the size. Row stride 0 means rows without padding.
    if (!png_image_write_get_memory_size(image, size, 0, pixels.rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return Velmor::Error { path + ": cannot write the PNG: " + why };
    }
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return Velmor::Error { path + ": cannot write the PNG: " + why };
    }
    // The second call stored the number of bytes really written in `size`.
    encoded.resize(size);
    if (auto written = Velmor::WriteFileAtomically(path, encoded); !written)
        return Velmor::Error { path + ": cannot write the PNG: " + written.GetError().message };
    return {};
}

Velmor::Result<Pixels> ReadPng(std::string const& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return Velmor::Error { path + ": cannot read the PNG: " + image.message };
    // Exactly 8192 passes, which bounds the buffer at 256 MiB. Leaving between begin and finish
    // requires freeing the image.
    if (image.width > 8192 || image.height > 8192) {
        png_image_free(&image);
        return Velmor::Error { path + ": the PNG is larger than 8192 pixels on a side" };
    }
    // Set after the header is read, which fills in the file's own format; libpng then converts to
    // RGBA, and PNG_IMAGE_SIZE below counts four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    Pixels pixels;
    pixels.width = int(image.width);
    pixels.height = int(image.height);
    pixels.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return Velmor::Error { path + ": cannot read the PNG: " + why };
    }
    return pixels;
}

}
