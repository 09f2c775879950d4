/*
 * Encodes tiny images in memory, decodes them and compares the pixels, which come back as 8-bit
 * RGBA with four bytes each, also for gray, RGB and gray-alpha input. The second test turns to
 * broken or oversized input, matches a fragment of each error message, and then probes the
 * optional byte limit from both sides.
 */
#include "platform/engine/assets/png_decoder.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>
#include <png.h>

namespace {

using namespace Engine;

TEST(PngDecoder, OtherColourTypesBecomeRgba)
{
    auto gray = DecodePng(TestMedia::EncodePng(2, 1, { 0, 200 }, PNG_FORMAT_GRAY)).Value();
    EXPECT_EQ(gray.pixels, (std::vector<uint8_t> { 0, 0, 0, 255, 200, 200, 200, 255 }));
    auto rgb = DecodePng(TestMedia::EncodePng(1, 2, { 1, 2, 3, 4, 5, 6 }, PNG_FORMAT_RGB)).Value();
    EXPECT_EQ(rgb.width, 1);
    EXPECT_EQ(rgb.height, 2);
    EXPECT_EQ(rgb.pixels, (std::vector<uint8_t> { 1, 2, 3, 255, 4, 5, 6, 255 }));
    auto grayAlpha = DecodePng(TestMedia::EncodePng(1, 1, { 90, 17 }, PNG_FORMAT_GA)).Value();
    EXPECT_EQ(grayAlpha.pixels, (std::vector<uint8_t> { 90, 90, 90, 17 }));
}

TEST(PngDecoder, RefusesWhatIsNotASaneImage)
{
    // 2 x 2 pixels of 4 bytes give the 16 bytes that the limit checks at the end count on.
    auto good = TestMedia::EncodePng(2, 2, std::vector<uint8_t>(16, 3));
    auto damaged = good;
    // The closing IEND chunk takes 12 bytes and the checksum before it 4, so 20 from the end is
    // still chunk data.
    damaged[damaged.size() - 20] ^= 0xFF; // inside the image data chunk
    struct Row {
        char const* what;
        std::vector<uint8_t> bytes;
        char const* says;
    };
    // The last image is 8193 pixels wide but one high, so only its width breaks the limit.
    Row const rows[] = {
        { "empty", {}, "bad signature" },
        { "signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "PNG header unreadable" },
        { "damaged data", damaged, "PNG" },
        { "wider than allowed", TestMedia::EncodePng(int(kMaxImageSide) + 1, 1, std::vector<uint8_t>((kMaxImageSide + 1) * 4)), "outside 1..8192 per side" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        auto result = DecodePng(row.bytes);
        ASSERT_FALSE(result);
        EXPECT_NE(result.GetError().message.find(row.says), std::string::npos) << result.GetError().message;
    }
    // The byte limit holds before the pixels are allocated, and an image of exactly the limit fits.
    auto limited = DecodePng(good, 15);
    ASSERT_FALSE(limited);
    EXPECT_EQ(limited.GetError().message, "PNG image of 2x2 pixels decodes to 16 bytes, more than the 15 bytes allowed");
    EXPECT_TRUE(DecodePng(good, 16));
}

}
