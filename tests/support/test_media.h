#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace TestMedia {

// A PNG file of `width` x `height` pixels, written by libpng from `pixels` in the layout `format`
// names (a PNG_FORMAT_* value; RGBA8 by default).
std::vector<uint8_t> EncodePng(int width, int height, std::vector<uint8_t> const& pixels, uint32_t format = 3 /* PNG_FORMAT_RGBA */);

// A RIFF/WAVE file of 16-bit PCM with the interleaved samples.
std::vector<uint8_t> EncodeWav(int channels, int frequency, std::vector<int16_t> const& samples);

std::vector<uint8_t> Bytes(std::string_view text);

}
