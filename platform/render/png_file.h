#pragma once

#include "platform/core/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Render {

// 8-bit RGBA pixels, rows top to bottom.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Writes a PNG file atomically (see Velmor::WriteFileAtomically: an existing path that is not a
// regular file is refused).
Velmor::Result<void> WritePng(std::string const& path, Pixels const& pixels);
Velmor::Result<Pixels> ReadPng(std::string const& path);

}
