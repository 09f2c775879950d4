#include "content/format/verify_helper.h"

#include "content/runtime/delete_helper.h"
#include "platform/core/utf8.h"
#include "content/format/web_load_progress.h"
#include "platform/tasks/block_on.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Tolva::VerifyHelper;

std::vector<uint8_t> Bytes(std::string_view text)
{
    // The iterators cannot convert to uint8_t, so the braces pick the range constructor and not a
    // two-element list.
    return { text.begin(), text.end() };
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    // The C++ standard fixes the output of mt19937 for a given seed, so the same bytes appear on
    // every platform.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Entry 1 is the polynomial itself, because a single low bit shifted through eight steps leaves
// exactly one subtraction of it. A least-significant-bit-first table would hold other values here.
TEST(VerifyHelper, TableIsTheMsbFirstDivisionByThePolynomial)
{
    EXPECT_EQ(VerifyHelper::CRCTable[0], 0u);
    EXPECT_EQ(VerifyHelper::CRCTable[1], 0x04C11DB7u);
    EXPECT_EQ(VerifyHelper::CRCTable[128], 0x690CE0EEu);
    EXPECT_EQ(VerifyHelper::CRCTable[255], 0xB1F740B4u);
}

// Every vector goes through the fast path and the table definition, which must agree.
TEST(VerifyHelper, Crc32Mpeg2Vectors)
{
    struct Case {
        char const* name;
        std::vector<uint8_t> bytes;
        // With nullopt only the agreement of the two routines and the split are tested, as no
        // outside value is given.
        std::optional<uint32_t> expected;
    };
    // No bytes gives 0xFFFFFFFF, the untouched starting register, which also shows that no final
    // inversion is applied.
    std::vector<Case> cases = {
        { "empty", {}, 0xFFFFFFFFu },
        { "check value", Bytes("123456789"), 0x0376E6E7u },
        { "one byte", Bytes("a"), std::nullopt },
        { "zeros", std::vector<uint8_t>(1024, 0), std::nullopt },
        { "odd length", RandomBytes(1000003, 7), std::nullopt },
        { "short random", RandomBytes(15, 8), std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t byTable = VerifyHelper::UpdateCRC32ByTable(VerifyHelper::kInitialRegister, c.bytes);
        uint32_t fast = VerifyHelper::GetCRC32(c.bytes);
        EXPECT_EQ(fast, byTable);
        if (c.expected) {
            EXPECT_EQ(fast, *c.expected);
        }
        // Continuing a register over a split gives the CRC of the whole.
        size_t half = c.bytes.size() / 3;
        std::span<uint8_t const> all(c.bytes);
        // This works because the returned CRC is the bare register: a final XOR in GetCRC32 would
        // have to be undone before going on. The split is at a third, so "123456789" is cut into 3
        // and 6 bytes, and the one-byte case starts with an empty part.
        uint32_t split = VerifyHelper::UpdateCRC32(VerifyHelper::GetCRC32(all.first(half)), all.subspan(half));
        EXPECT_EQ(split, fast);
        EXPECT_EQ(VerifyHelper::UpdateCRC32ByTable(VerifyHelper::UpdateCRC32ByTable(VerifyHelper::kInitialRegister, all.first(half)), all.subspan(half)), fast);
    }
}

// Takes the data by value, so the caller's copy stays as it was. The key must not be empty when
// there is data, since the index is taken modulo its length.
std::vector<uint8_t> NaiveXor(std::vector<uint8_t> data, std::u16string const& key)
{
    for (size_t i = 0; i < data.size(); ++i)
        data[i] ^= uint8_t(key[i % key.size()]);
    return data;
}

// Each character keeps 16 random bits, so the high bytes are usually not zero and a transform that
// used them would give a wrong result.
std::u16string Key(size_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::u16string key(length, u'\0');
    for (auto& c : key)
        c = char16_t(random());
    return key;
}

// Lengths and offsets around the chunk and block sizes; key lengths for the repeated block (1, 3,
// 16, 300) and for the gathered one (257, 5000); a key longer than the data.
TEST(VerifyHelper, XorTransformMatchesTheByteDefinitionAtEveryAlignment)
{
    // The largest range ends at 15 + 19000 = 19015, which leaves bytes behind it in which an
    // overrun would show.
    auto buffer = RandomBytes(20000, 1);
    for (size_t keyLength : { 1, 3, 16, 17, 257, 300, 5000 }) {
        auto key = Key(keyLength, uint32_t(keyLength));
        for (size_t offset : { 0, 1, 7, 15 }) {
            // The key position has to carry over a chunk edge: with a 3-character key and 4097
            // bytes, byte 4096 takes key[1], because 4096 % 3 is 1. Restarting the key there would
            // fail.
            for (size_t length : { 0, 1, 5, 16, 31, 4095, 4096, 4097, 12289, 19000 }) {
                SCOPED_TRACE(testing::Message() << "key " << keyLength << " offset " << offset << " length " << length);
                std::vector<uint8_t> plain(buffer.begin() + long(offset), buffer.begin() + long(offset + length));
                auto expected = NaiveXor(plain, key);
                std::vector<uint8_t> work = buffer;
                VerifyHelper::XorTransform(std::span<uint8_t>(work).subspan(offset, length), key);
                ASSERT_EQ(std::vector<uint8_t>(work.begin() + long(offset), work.begin() + long(offset + length)), expected);
                // Bytes around the range are not touched.
                ASSERT_TRUE(std::equal(work.begin(), work.begin() + long(offset), buffer.begin()));
                ASSERT_TRUE(std::equal(work.begin() + long(offset + length), work.end(), buffer.begin() + long(offset + length)));
                // Its own inverse.
                VerifyHelper::XorTransform(std::span<uint8_t>(work).subspan(offset, length), key);
                // Compares the whole buffer, so the second pass is also checked for stray writes
                // outside the range.
                ASSERT_EQ(work, buffer);
            }
        }
    }
}

// A character beyond U+FFFF supplies two key bytes: U+1F600 is the pair D83D DE00, whose low bytes
// are 3D and 00.
TEST(VerifyHelper, XorKeyUsesOnlyTheLowByteOfEachCharacter)
{
    auto data = Bytes("hello, bundle");
    auto a = data;
    auto b = data;
    VerifyHelper::XorTransform(a, u"\u0041");
    VerifyHelper::XorTransform(b, u"\u0141");
    EXPECT_EQ(a, b);
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(a[i], data[i] ^ 0x41);
    // Key characters from UTF-8 text are UTF-16 code units.
    EXPECT_EQ(Velmor::Utf8ToUtf16("A\xC5\x81\xF0\x9F\x98\x80"), std::u16string(u"A\u0141\U0001F600"));
    // The byte FF cannot occur in UTF-8, and it becomes one replacement character instead of an
    // error.
    EXPECT_EQ(Velmor::Utf8ToUtf16("a\xFF"), std::u16string(u"a\uFFFD"));
}

TEST(VerifyHelper, EmptyKeyFailsOnDataButNotOnNothing)
{
    std::vector<uint8_t> none;
    EXPECT_NO_THROW(VerifyHelper::XorTransform(none, u""));
    auto data = Bytes("x");
    // The exception type is part of the contract: an empty key must not pass data through
    // unchanged.
    EXPECT_THROW(VerifyHelper::XorTransform(data, u""), std::out_of_range);
}

TEST(VerifyHelper, FileUtilities)
{
    TestSupport::TempDir dir;
    auto file = dir.Write("plain.bin", "content bytes");
    EXPECT_EQ(VerifyHelper::GetFileLength(file.string()), 13);
    EXPECT_THROW(VerifyHelper::GetFileLength((dir / "missing").string()), std::filesystem::filesystem_error);

    auto encrypted = VerifyHelper::CreateEncryptData(file.string(), "key");
    EXPECT_EQ(encrypted, NaiveXor(Bytes("content bytes"), u"key"));
    EXPECT_EQ(TestSupport::ReadFile(file), "content bytes"); // the file itself is unchanged
    EXPECT_THROW(VerifyHelper::CreateEncryptData((dir / "missing").string(), "key"), std::filesystem::filesystem_error);

    // MD5 of the text itself.
    EXPECT_EQ(VerifyHelper::GetMd5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(VerifyHelper::GetMd5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(VerifyHelper, ReadersDecryptWhatCreateEncryptDataWrote)
{
    TestSupport::TempDir dir;
    auto plain = dir.Write("plain.bin", "bundle bytes, in plain");
    auto encrypted = VerifyHelper::CreateEncryptData(plain.string(), "k\xC5\x81y");
    // The size is given explicitly because encrypted bytes may include zeros, which would end a C
    // string early.
    dir.Write("encrypted.bin", std::string_view(reinterpret_cast<char const*>(encrypted.data()), encrypted.size()));
    auto expected = Bytes("bundle bytes, in plain");

    EXPECT_EQ(VerifyHelper::GetDecryptData(plain.string(), std::nullopt), expected);
    EXPECT_EQ(VerifyHelper::GetDecryptData((dir / "encrypted.bin").string(), u"k\u0141y"), expected);
    EXPECT_EQ(VerifyHelper::GetDecryptData("file://" + (dir / "encrypted.bin").string(), u"k\u0041y"), expected); // same low bytes
    // A missing file gives an empty result here, whereas CreateEncryptData throws.
    EXPECT_FALSE(VerifyHelper::GetDecryptData((dir / "missing.bin").string(), std::nullopt));

    Tolva::WebLoadProgress probe;
    // The reader gets a pointer to the probe, which therefore has to outlive the task.
    auto read = VerifyHelper::GetDecryptDataAsync((dir / "encrypted.bin").string(), &probe, u"k\u0141y");
    EXPECT_TRUE(probe.WeqOperation); // stored right after the request started
    EXPECT_EQ(Tasks::BlockOn(std::move(read)), expected);
    EXPECT_EQ(probe.GetWebProgress(), 1.f);
    EXPECT_FALSE(Tasks::BlockOn(VerifyHelper::GetDecryptDataAsync((dir / "missing.bin").string(), nullptr, std::nullopt)));
    // With no operation stored, progress counts as complete.
    EXPECT_EQ(Tolva::WebLoadProgress {}.GetWebProgress(), 1.f);
}

// Failure is reported as 0, not by an exception, so a caller cannot tell it from a file whose CRC
// happens to be 0.
TEST(VerifyHelper, FileCrcIsZeroForWhatCannotBeRead)
{
    TestSupport::TempDir dir;
    auto file = dir.Write("data.bin", "123456789");
    EXPECT_EQ(Tasks::BlockOn(VerifyHelper::GetFileCRC32(file.string())), 0x0376E6E7u);
    EXPECT_EQ(Tasks::BlockOn(VerifyHelper::GetFileCRC32("file://" + file.string())), 0x0376E6E7u);
    EXPECT_EQ(Tasks::BlockOn(VerifyHelper::GetFileCRC32((dir / "missing.bin").string())), 0u);
    EXPECT_EQ(Tasks::BlockOn(VerifyHelper::GetFileCRC32(dir.Path().string())), 0u); // a directory
}

TEST(DeleteHelper, EmptiesTheDirectoryButKeepsIt)
{
    TestSupport::TempDir dir;
    dir.Write("root/a.txt", "a");
    dir.Write("root/sub/b.txt", "b");
    dir.Write("root/sub/deeper/c.txt", "c");
    // Files and nested folders go, but the named directory has to survive; a missing one is an
    // error, not a silent success.
    Tolva::DeleteHelper::DeleteDir((dir / "root").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "root"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "root"));
    EXPECT_THROW(Tolva::DeleteHelper::DeleteDir((dir / "missing").string()), std::filesystem::filesystem_error);
}

}
