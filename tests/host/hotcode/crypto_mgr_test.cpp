/*
 * Checks AES encryption with and without padding, and the string form that carries the cipher as
 * Base64. A fixed cipher text pins the raw block operation, round trips cover the padded calls,
 * and bad keys, sizes, padding and Base64 must give an empty optional.
 */
#include "host/hotcode/crypto_mgr.h"

#include <gtest/gtest.h>

using namespace Velmor::Core;

namespace {

std::vector<uint8_t> Bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

}

TEST(CryptoMgr, MatchesTheAesKnownAnswer)
{
    // Reference: openssl enc -aes-128-ecb -nopad with the key's bytes. ECB encrypts equal blocks
    // alike.
    std::string key = "YELLOW SUBMARINE";
    // 32 bytes make two equal 16-byte blocks, so the expected cipher is one block repeated.
    auto plain = Bytes("0123456789abcdef0123456789abcdef");
    auto cipher = CryptoMgr::AesEncryptWithNoPadding(plain, key);
    ASSERT_TRUE(cipher);
    std::vector<uint8_t> block { 0x20, 0x1e, 0x80, 0x2f, 0x7b, 0x6a, 0xce, 0x6f, 0x6c, 0xd0, 0xa7, 0x43, 0xba, 0x78, 0xae, 0xad };
    auto twice = block;
    twice.insert(twice.end(), block.begin(), block.end());
    EXPECT_EQ(*cipher, twice);
    EXPECT_EQ(CryptoMgr::AesDecryptWithNoPadding(*cipher, key), plain);
}

TEST(CryptoMgr, PaddingAndStrings)
{
    std::string key = "0123456789abcdef";
    for (size_t size : { 0, 1, 15, 16, 17, 4096 }) {
        std::vector<uint8_t> plain(size, 0x5A);
        auto cipher = CryptoMgr::AesEncrypt(plain, key);
        ASSERT_TRUE(cipher);
        // Padding adds 1 to 16 bytes, so a whole number of blocks still grows by one: 15 gives 16,
        // 16 gives 32 and 4096 gives 4112.
        EXPECT_EQ(cipher->size(), (size / 16 + 1) * 16);
        EXPECT_EQ(CryptoMgr::AesDecrypt(*cipher, key), plain);
    }
    // AES takes keys of 16, 24 or 32 bytes; these are the two longer sizes.
    for (std::string key2 : { std::string(24, 'k'), std::string(32, 'k') }) {
        auto text = CryptoMgr::EncryptStr("加密的文字 text", key2);
        ASSERT_TRUE(text);
        EXPECT_EQ(CryptoMgr::DecryptStr(*text, key2), "加密的文字 text");
    }
    EXPECT_EQ(CryptoMgr::EncryptStr("", key), "N3Ii4GGpJMWRzZwn6hY+1A==");
}

TEST(CryptoMgr, FailuresAnswerNone)
{
    std::string key = "0123456789abcdef";
    auto good = CryptoMgr::AesEncrypt(Bytes("hello"), key).value();
    auto badPadding = good;
    badPadding.back() ^= 0xFF;
    // Keys of 9 and 20 bytes match no AES key size.
    EXPECT_FALSE(CryptoMgr::AesEncrypt(Bytes("x"), "short key"));
    EXPECT_FALSE(CryptoMgr::AesEncrypt(Bytes("x"), "0123456789abcdefghij"));
    EXPECT_FALSE(CryptoMgr::AesEncryptWithNoPadding(Bytes("fifteen bytes.."), key));
    EXPECT_FALSE(CryptoMgr::AesDecryptWithNoPadding(Bytes("fifteen bytes.."), key));
    EXPECT_FALSE(CryptoMgr::AesDecrypt(Bytes("seventeen bytes!!"), key));
    EXPECT_FALSE(CryptoMgr::AesDecrypt(badPadding, "fedcba9876543210"));
    EXPECT_FALSE(CryptoMgr::DecryptStr("not base64!", key));
    // Valid Base64, but it decodes to 3 bytes, which is no whole block.
    EXPECT_FALSE(CryptoMgr::DecryptStr("AAAA", key));
}
