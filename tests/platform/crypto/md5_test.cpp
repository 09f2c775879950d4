#include "platform/crypto/aes_ecb.h"
#include "platform/crypto/hex.h"
#include "platform/crypto/md5.h"

#include <gtest/gtest.h>

namespace {

using namespace Crypto;

TEST(Md5, Rfc1321Suite)
{
    struct Row {
        char const* message;
        char const* digest;
    };
    Row const rows[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(Md5Hex(AsBytes(row.message)).Value(), row.digest);
        EXPECT_EQ(ToHex(Md5(AsBytes(row.message)).Value()), row.digest);
    }
    // Text is hashed as its UTF-8 bytes.
    EXPECT_EQ(Md5Hex(AsBytes("中文")).Value(), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST(Hex, RoundTripAndRejects)
{
    std::vector<uint8_t> bytes { 0x00, 0x0f, 0xa5, 0xff };
    EXPECT_EQ(ToHex(bytes), "000fa5ff");
    EXPECT_EQ(FromHex("000FA5ff").Value(), bytes);
    EXPECT_FALSE(FromHex("abc"));
    EXPECT_FALSE(FromHex("0g"));
    EXPECT_FALSE(FromHex(" 0"));
}

}
