#pragma once

// The asset bundle file, written by AssetBundleWriter and read by AssetBundle::LoadFromMemory.
// Little-endian throughout; offsets count from the first byte of the file.
//
//   offset  size  field
//   0       4     magic "VBND"
//   4       4     u32 version (1)
//   8       4     u32 entry count
//   12      4     u32 CRC-32 (ISO-HDLC, as zlib computes it) of every byte from offset 24 to the end
//   16      8     u64 file size, this header included
//   24      ...   entry table, one record per entry in the writer's order:
//                   u32 asset type (AssetType), u32 name length N,
//                   u64 data offset, u64 data size, N bytes of name (UTF-8, no NUL)
//   ...     ...   entry data, in table order, back to back
//
// A reader accepts a file only when all of this holds: the magic and version match, the file is as
// long as its header says, the checksum matches, every name is non-empty valid UTF-8 of at most
// kMaxNameBytes bytes and appears once, every type is a known asset type, and every entry's data lies
// after the table, inside the file, overlapping no other entry's.
//
// Entry data by asset type:
//   TextAsset, Shader, Scene (scene-file JSON), Template (object JSON): the bytes themselves;
//     Scene and Template must be valid JSON.
//   Texture2D: a PNG file.
//   Sprite: magic "VSPR", six f32 (rect x, y, width, height in texture pixels; pivot x, y as
//     fractions of the rect), then a PNG file. The rect must lie inside the image.
//   AudioClip: a WAV file of 16-bit PCM.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace Engine::BundleFormat {

inline constexpr std::array<uint8_t, 4> kMagic { 'V', 'B', 'N', 'D' };
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 24;
inline constexpr size_t kChecksumOffset = 12;
inline constexpr size_t kEntryFixedSize = 24; // type, name length, offset, size
inline constexpr size_t kMaxNameBytes = 4096;

inline constexpr std::array<uint8_t, 4> kSpriteMagic { 'V', 'S', 'P', 'R' };
inline constexpr size_t kSpriteHeaderSize = 4 + 6 * 4;

// CRC-32 of the bytes after the header (what the header's checksum field holds).
uint32_t Checksum(std::span<uint8_t const> file);

inline uint32_t ReadU32(uint8_t const* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline uint64_t ReadU64(uint8_t const* at)
{
    return uint64_t(ReadU32(at)) | uint64_t(ReadU32(at + 4)) << 32;
}

inline float ReadF32(uint8_t const* at)
{
    uint32_t bits = ReadU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void WriteU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

inline void WriteU64(uint8_t* at, uint64_t value)
{
    WriteU32(at, uint32_t(value));
    WriteU32(at + 4, uint32_t(value >> 32));
}

}
