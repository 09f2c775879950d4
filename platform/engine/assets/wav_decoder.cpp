/*
 * Extracts 16-bit PCM from a RIFF/WAVE byte buffer. DecodeWav checks the container header and then
 * walks the chunks in file order: "fmt " supplies the format, "data" needs that format to size its
 * frames and ends the walk, and other chunks are stepped over. U16, U32 and Is check no bounds
 * themselves, so DecodeWav tests the available size before it calls them.
 */
#include "platform/engine/assets/wav_decoder.h"

#include <cstring>
#include <optional>
#include <string>

namespace Engine {

namespace {

// Little-endian whatever the host's byte order, with no alignment needed: bytes 0x44 0xAC give
// 0xAC44, which is 44100.
uint16_t U16(uint8_t const* at)
{
    return uint16_t(at[0] | at[1] << 8);
}

uint32_t U32(uint8_t const* at)
{
    // Each byte is widened before the shift; as a plain int, a high byte shifted by 24 could reach
    // the sign bit.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool Is(uint8_t const* at, char const (&tag)[5])
{
    return std::memcmp(at, tag, 4) == 0;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint16_t kMaxChannels = 64;

Velmor::Error Bad(std::string what)
{
    return { "WAV " + std::move(what) };
}

}

Velmor::Result<DecodedAudio> DecodeWav(std::span<uint8_t const> wav)
{
    if (wav.size() < 12 || !Is(wav.data(), "RIFF") || !Is(wav.data() + 8, "WAVE"))
        return Bad("file lacks the RIFF/WAVE header");
    // The RIFF size may claim less than the file holds (padding after it is ignored), never more.
    uint64_t riffEnd = uint64_t(U32(wav.data() + 4)) + 8;
    // The RIFF size leaves out its own tag and size field, hence the 8 added above. The sum is
    // 64-bit so that a size near the 32-bit limit cannot wrap.
    if (riffEnd > wav.size())
        return Bad("file is truncated: RIFF says " + std::to_string(riffEnd) + " bytes, file has " + std::to_string(wav.size()));
    std::optional<DecodedAudio> format;
    size_t at = 12;
    // A remainder under 8 bytes cannot hold a chunk header, so it ends the walk without an error
    // of its own.
    while (at + 8 <= riffEnd) {
        uint8_t const* chunk = wav.data() + at;
        uint64_t size = U32(chunk + 4);
        if (at + 8 + size > riffEnd)
            return Bad("chunk \"" + std::string(reinterpret_cast<char const*>(chunk), 4) + "\" at " + std::to_string(at) + " runs past the end of the file");
        uint8_t const* body = chunk + 8;
        if (Is(chunk, "fmt ")) {
            if (size < 16)
                return Bad("\"fmt \" chunk of " + std::to_string(size) + " bytes is too short");
            uint16_t tag = U16(body);
            uint16_t channels = U16(body + 2);
            uint32_t rate = U32(body + 4);
            uint16_t blockAlign = U16(body + 12);
            uint16_t bits = U16(body + 14);
            if (tag == kFormatExtensible) {
                // The sub-format GUID's first two bytes carry the actual format tag.
                if (size < 40)
                    return Bad("extensible \"fmt \" chunk of " + std::to_string(size) + " bytes is too short");
                tag = U16(body + 24);
            }
            if (tag != kFormatPcm)
                return Bad("format " + std::to_string(tag) + " is not PCM");
            if (bits != 16)
                return Bad("has " + std::to_string(bits) + "-bit samples; 16-bit PCM expected");
            if (channels == 0 || channels > kMaxChannels)
                return Bad("has " + std::to_string(channels) + " channels");
            if (rate == 0 || rate > uint32_t(INT32_MAX))
                return Bad("sample rate " + std::to_string(rate) + " is invalid");
            if (blockAlign != channels * 2)
                return Bad("block align " + std::to_string(blockAlign) + " does not fit " + std::to_string(channels) + " channels of 16 bits");
            // The frame count and samples stay empty until "data" is read. A further "fmt " chunk
            // before it replaces this format.
            format = DecodedAudio { channels, int(rate), 0, {} };
        } else if (Is(chunk, "data")) {
            if (!format)
                return Bad("\"data\" chunk comes before the \"fmt \" chunk");
            size_t frameBytes = size_t(format->channels) * 2;
            if (size % frameBytes != 0)
                return Bad("\"data\" chunk of " + std::to_string(size) + " bytes is not whole frames of " + std::to_string(frameBytes) + " bytes");
            if (size / frameBytes > uint64_t(INT32_MAX))
                return Bad("\"data\" chunk is too long");
            // For stereo, a 400-byte chunk has 4-byte frames: 100 frames, but 200 values in data.
            format->samples = int(size / frameBytes);
            format->data.resize(size / 2);
            for (size_t i = 0; i < format->data.size(); ++i)
                format->data[i] = int16_t(U16(body + 2 * i));
            return std::move(*format);
        }
        // The size field does not count the pad byte: a 5-byte body advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1); // chunks are padded to even sizes
    }
    return Bad(format ? "file has no \"data\" chunk" : "file has no \"fmt \" chunk");
}

}
