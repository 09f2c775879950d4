#include "platform/crypto/aes_ecb.h"
#include "platform/crypto/base64.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace Crypto;

std::vector<uint8_t> Bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

TEST(Base64, Rfc4648Vectors)
{
    std::pair<char const*, char const*> const rows[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
    };
    for (auto const& [plain, encoded] : rows) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
        EXPECT_EQ(Base64Decode(encoded).Value(), Bytes(plain));
    }
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::vector<uint8_t> all(256);
    std::iota(all.begin(), all.end(), uint8_t(0));
    for (size_t size : { 254, 255, 256 }) {
        std::span<uint8_t const> part(all.data(), size);
        auto text = Base64Encode(part);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
        EXPECT_EQ(Base64Decode(text).Value(), std::vector<uint8_t>(part.begin(), part.end()));
    }
    EXPECT_EQ(Base64Encode(std::vector<uint8_t> { 0xfb, 0xff }), "+/8=");
}

TEST(Base64, RejectsBadInput)
{
    std::pair<char const*, char const*> const rows[] = {
        { "Zm9", "multiple of 4" },
        { "Zm9vY", "multiple of 4" },
        { "Zm9v\nYmFy", "multiple of 4" },
        { "Zm 9", "offset 2" },
        { "Zm9-", "offset 3" },       // URL-safe alphabet is not ours
        { "Zm9_", "offset 3" },
        { "Z=9v", "\"=\" before the end at offset 1" },
        { "====", "offset 0" },
        { "Zg==Zg==", "offset 2" },
        { "Zh==", "unused bits" },     // 'h' leaves low bits set
        { "Zm9=", "unused bits" },
        { "Zm\xc3\xa9", "offset 2" },
    };
    for (auto const& [text, says] : rows) {
        SCOPED_TRACE(text);
        auto result = Base64Decode(text);
        ASSERT_FALSE(result);
        EXPECT_NE(result.GetError().message.find(says), std::string::npos) << result.GetError().message;
    }
}

}
