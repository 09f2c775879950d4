#pragma once

#include "platform/core/result.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace Engine {

// An image as 8-bit RGBA, rows top to bottom.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Images larger than this in either direction are refused (a corrupt header must not make us
// allocate gigabytes).
inline constexpr uint32_t kMaxImageSide = 8192;

// Decodes a PNG file of any colour type and bit depth to RGBA8, refusing an image whose pixels would
// take more than `maxBytes` (checked before they are allocated). The error says what is wrong.
// Any thread.
Velmor::Result<DecodedImage> DecodePng(std::span<uint8_t const> png, size_t maxBytes = std::numeric_limits<size_t>::max());

}
