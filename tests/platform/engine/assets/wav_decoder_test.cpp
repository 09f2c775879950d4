/*
 * Feeds DecodeWav with 16-bit PCM files from EncodeWav that are patched at known offsets. The
 * first test adds an unrelated chunk and then a longer format chunk, and expects the samples
 * unchanged; the second applies one kind of damage per row and looks for that row's message.
 * Patches that change the length usually rewrite the RIFF size at offset 4 too, so that a size
 * mismatch does not hide the condition being tested.
 */
#include "platform/engine/assets/wav_decoder.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Engine;

// WAV numbers are little-endian, so 0xFFFE is stored as FE FF. The buffer must already reach at +
// 1, since nothing grows or checks it here.
void Put16(std::vector<uint8_t>& wav, size_t at, uint16_t value)
{
    wav[at] = uint8_t(value);
    wav[at + 1] = uint8_t(value >> 8);
}

void Put32(std::vector<uint8_t>& wav, size_t at, uint32_t value)
{
    Put16(wav, at, uint16_t(value));
    Put16(wav, at + 2, uint16_t(value >> 16));
}

// The layout EncodeWav writes: RIFF header 12, "fmt " chunk 8 + 16, "data" chunk header 8.
constexpr size_t kFmt = 12, kData = 36;

TEST(WavDecoder, SkipsOtherChunksAndReadsExtensiblePcm)
{
    auto wav = TestMedia::EncodeWav(1, 44100, { 5, -5, 7 });
    // An odd-sized "LIST" chunk (with its pad byte) between "fmt " and "data".
    std::vector<uint8_t> list { 'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0 };
    // The chunk declares 3 bytes but occupies 12: 8 of header, 3 of content and 1 of padding.
    // Skipping only 11 would miss the start of "data".
    wav.insert(wav.begin() + kData, list.begin(), list.end());
    // The RIFF size counts everything after its own first 8 bytes.
    Put32(wav, 4, uint32_t(wav.size() - 8));
    auto audio = DecodeWav(wav).Value();
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.frequency, 44100);
    EXPECT_EQ(audio.samples, 3);
    EXPECT_EQ(audio.data, (std::vector<int16_t> { 5, -5, 7 }));

    // WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
    auto plain = TestMedia::EncodeWav(2, 8000, { 1, 2 });
    std::vector<uint8_t> extensible(plain.begin(), plain.begin() + kFmt);
    std::vector<uint8_t> fmt(plain.begin() + kFmt, plain.begin() + kData);
    // This buffer starts at the chunk header, so offset 4 is the chunk size and offset 8 the
    // format tag. The 16 original bytes and the 24 appended below make 40.
    Put32(fmt, 4, 40);
    Put16(fmt, 8, 0xFFFE);
    std::vector<uint8_t> extra { 22, 0, 16, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
    fmt.insert(fmt.end(), extra.begin(), extra.end());
    extensible.insert(extensible.end(), fmt.begin(), fmt.end());
    extensible.insert(extensible.end(), plain.begin() + kData, plain.end());
    Put32(extensible, 4, uint32_t(extensible.size() - 8));
    auto stereo = DecodeWav(extensible).Value();
    EXPECT_EQ(stereo.channels, 2);
    // Samples are counted per channel: two values in two channels are one.
    EXPECT_EQ(stereo.samples, 1);
    EXPECT_EQ(stereo.data, (std::vector<int16_t> { 1, 2 }));
}

TEST(WavDecoder, RejectsWhatItCannotPlay)
{
    struct Row {
        char const* says;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // kFmt + 8 is the start of the format fields. In "not whole frames" the data shrinks from 8
    // bytes to 6, which is one and a half stereo frames of 4; the RIFF size and the buffer shrink
    // with it, so the truncation check stays quiet.
    Row const rows[] = {
        { "lacks the RIFF/WAVE header", [](auto& w) { w[8] = 'X'; } },
        { "truncated: RIFF says", [](auto& w) { w.resize(w.size() - 2); } },
        { "format 3 is not PCM", [](auto& w) { Put16(w, kFmt + 8, 3); } },
        { "8-bit samples", [](auto& w) { Put16(w, kFmt + 8 + 14, 8); } },
        { "has 0 channels", [](auto& w) { Put16(w, kFmt + 8 + 2, 0); } },
        { "sample rate 0", [](auto& w) { Put32(w, kFmt + 8 + 4, 0); } },
        { "block align 3", [](auto& w) { Put16(w, kFmt + 8 + 12, 3); } },
        { "\"fmt \" chunk of 12 bytes is too short", [](auto& w) { Put32(w, kFmt + 4, 12); } },
        { "runs past the end", [](auto& w) { Put32(w, kData + 4, 1000); } },
        { "not whole frames", [](auto& w) { Put32(w, kData + 4, 6); Put32(w, 4, uint32_t(w.size() - 8 - 2)); w.resize(w.size() - 2); } },
        { "no \"data\" chunk", [](auto& w) { w.resize(kData); Put32(w, 4, uint32_t(kData - 8)); } },
        { "no \"fmt \" chunk", [](auto& w) { w[kFmt] = 'j'; w.resize(kData); Put32(w, 4, uint32_t(kData - 8)); } },
        { "\"data\" chunk comes before", [](auto& w) {
             // The data chunk is saved before the cut to the 12-byte header, then put back ahead
             // of a format chunk taken from an identical fresh encoding.
             std::vector<uint8_t> data(w.begin() + kData, w.end());
             w.resize(kFmt);
             auto fmt = TestMedia::EncodeWav(2, 8000, { 1, 2, 3, 4 });
             w.insert(w.end(), data.begin(), data.end());
             w.insert(w.end(), fmt.begin() + kFmt, fmt.begin() + kData);
             Put32(w, 4, uint32_t(w.size() - 8));
         } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.says);
        // A fresh file for each row keeps damage from adding up.
        auto wav = TestMedia::EncodeWav(2, 8000, { 1, 2, 3, 4 });
        row.damage(wav);
        auto result = DecodeWav(wav);
        ASSERT_FALSE(result);
        EXPECT_NE(result.GetError().message.find(row.says), std::string::npos) << result.GetError().message;
    }
}

}
