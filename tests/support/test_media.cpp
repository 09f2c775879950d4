/*
 * Builds PNG and WAV files in memory: libpng does the PNG encoding, while the WAV header is laid
 * out byte by byte, little-endian on any host.
 */
#include "tests/support/test_media.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace TestMedia {

std::vector<uint8_t> EncodePng(int width, int height, std::vector<uint8_t> const& pixels, uint32_t format)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = format;
    // libpng is asked for the size first; the second call encodes into the buffer and sets `size`
    // to the bytes written.
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    png.resize(size);
    return png;
}

namespace {

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

}

std::vector<uint8_t> EncodeWav(int channels, int frequency, std::vector<int16_t> const& samples)
{
    // Four samples give 8 data bytes, a 52-byte file and a RIFF size of 44, which leaves out the
    // first 8 bytes.
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> wav(44 + dataBytes);
    uint8_t* at = wav.data();
    std::memcpy(at, "RIFF", 4);
    Put32(at + 4, 36 + dataBytes);
    std::memcpy(at + 8, "WAVEfmt ", 8);
    Put32(at + 16, 16);
    Put16(at + 20, 1);
    Put16(at + 22, uint32_t(channels));
    Put32(at + 24, uint32_t(frequency));
    // Stereo at 44100 Hz gives 44100 * 2 * 2 = 176400 bytes a second and 4 bytes a frame.
    Put32(at + 28, uint32_t(frequency * channels * 2));
    Put16(at + 32, uint32_t(channels * 2));
    Put16(at + 34, 16);
    std::memcpy(at + 36, "data", 4);
    Put32(at + 40, dataBytes);
    for (size_t i = 0; i < samples.size(); ++i)
        Put16(at + 44 + 2 * i, uint16_t(samples[i]));
    return wav;
}

std::vector<uint8_t> Bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

}
