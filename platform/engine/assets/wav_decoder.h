#pragma once

#include "platform/core/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

// PCM audio: `samples` frames of `channels` interleaved 16-bit samples at `frequency` Hz.
struct DecodedAudio {
    int channels = 0;
    int frequency = 0;
    int samples = 0;
    std::vector<int16_t> data;
};

// Reads a RIFF/WAVE file of 16-bit PCM (format 1, or the extensible format with the PCM
// sub-format). Chunks other than "fmt " and "data" are skipped. The error says what is wrong.
// Any thread.
Velmor::Result<DecodedAudio> DecodeWav(std::span<uint8_t const> wav);

}
