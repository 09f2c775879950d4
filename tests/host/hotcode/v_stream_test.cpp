/*
 * Checks VStream, a read-only, seekable stream that decrypts an AES image as it is read. The
 * helpers build a known plain text, encrypt it with CryptoMgr and read a window at a chosen
 * position, so each result can be compared with a slice of the plain text. Length and position
 * count the padded image, not the plain text. Errors are caught by Raised and compared by kind,
 * message and parameter name, and failed calls must leave the position where it was.
 */
#include "host/hotcode/crypto_mgr.h"
#include "host/hotcode/default_key.h"
#include "host/host_error.h"
#include "host/hotcode/v_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using namespace Velmor::Core;

namespace {

constexpr std::string_view kKey = "0123456789abcdef";

// Values go 3, 10, 17 and so on modulo 256. As 7 is odd, they repeat after 256 bytes and not
// sooner, so neighbouring blocks differ and a read from the wrong one shows up.
std::vector<uint8_t> Plain(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

std::vector<uint8_t> Encrypted(std::vector<uint8_t> const& plain, std::string_view key = kKey)
{
    // value() throws if the cipher refuses the key, so a wrong key length ends the test here.
    return CryptoMgr::AesEncrypt(plain, key).value();
}

std::vector<uint8_t> ReadAt(VStream& stream, int64_t position, int count)
{
    stream.SetPosition(position);
    std::vector<uint8_t> out(static_cast<size_t>(count));
    // Cuts the buffer to the count delivered, so callers see a short read as a shorter vector.
    out.resize(size_t(stream.Read(out, 0, count)));
    return out;
}

// Runs `action` and returns the HostError it raised.
HostError Raised(std::function<void()> const& action)
{
    try {
        action();
    } catch (HostError const& error) {
        return error;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a placeholder error
    // is returned for the caller to inspect.
    ADD_FAILURE() << "no error raised";
    return HostError(HostErrorKind::Argument, "");
}

}

TEST(VStream, PaddedImageReadsBackWithItsPadding)
{
    auto plain = Plain(4096);
    VStream stream(Encrypted(plain), std::string(kKey));
    // 4096 is a whole number of blocks, so padding adds a full one: 4096 + 16 = 4112.
    EXPECT_EQ(stream.Length(), 4112);
    EXPECT_EQ(stream.Capacity(), 4112);

    auto all = ReadAt(stream, 0, 5000);
    ASSERT_EQ(all.size(), 4112u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), all.begin()));
    // The stream does not strip the padding: the last block holds 16 bytes of value 16.
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + 4096, all.end()), std::vector<uint8_t>(16, 16));
    EXPECT_EQ(stream.Position(), 4112);
}

TEST(VStream, ReadsAnyWindowOfThePlainText)
{
    auto plain = Plain(1000);
    VStream stream(Encrypted(plain), std::string(kKey));
    struct Case {
        int64_t position;
        int count;
        size_t delivered;
    };
    // The padded image has 1008 bytes. Position 13 with count 5 covers bytes 13 to 17 and so needs
    // two blocks; position 990 with count 100 gets 1008 - 990 = 18.
    Case const cases[] = {
        { 13, 5, 5 }, // blocks 0 and 16
        { 0, 16, 16 }, // one aligned block
        { 16, 64, 64 }, // aligned run
        { 15, 1, 1 },
        { 17, 300, 300 },
        { 990, 100, 18 }, // into the padding, short at the end
        { 1007, 1, 1 }, // the last padding byte
        { 1008, 4, 0 }, // at the end
        { 5000, 4, 0 }, // past the end
        { 0, 0, 0 },
    };
    auto padded = plain;
    // 1000 bytes need 8 more to fill the last block, and each padding byte holds that count.
    padded.insert(padded.end(), 8, 8);
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " count " << c.count);
        auto got = ReadAt(stream, c.position, c.count);
        ASSERT_EQ(got.size(), c.delivered);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], padded[size_t(c.position) + i]) << i;
    }
}

TEST(VStream, ReadWritesAtTheOffsetAndMovesThePosition)
{
    auto plain = Plain(64);
    VStream stream(Encrypted(plain), std::string(kKey));
    stream.SetPosition(13);
    // The 0xEE filler shows whether Read touches bytes outside its range, here out[4] to out[8].
    std::vector<uint8_t> out(12, 0xEE);
    EXPECT_EQ(stream.Read(out, 4, 5), 5);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 9), std::vector<uint8_t>(plain.begin() + 13, plain.begin() + 18));
    EXPECT_EQ(out[3], 0xEE);
    EXPECT_EQ(out[9], 0xEE);
    EXPECT_EQ(stream.Position(), 18);
}

TEST(VStream, Seeks)
{
    VStream stream(Encrypted(Plain(100)), std::string(kKey));
    EXPECT_EQ(stream.Seek(20, SeekOrigin::Begin), 20);
    EXPECT_EQ(stream.Seek(-5, SeekOrigin::Current), 15);
    // The end is the padded length: 100 bytes become 112, and 112 - 12 = 100.
    EXPECT_EQ(stream.Seek(-12, SeekOrigin::End), 100);
    // Seeking past the end is allowed; the read that follows delivers 0 bytes and raises nothing.
    EXPECT_EQ(stream.Seek(10, SeekOrigin::End), 122);
    std::vector<uint8_t> out(8);
    EXPECT_EQ(stream.Read(out, 0, 8), 0);

    struct Case {
        int64_t offset;
        SeekOrigin origin;
        HostErrorKind kind;
        std::string_view message;
    };
    // Starting from 0 makes the relative seek by -1 land before the stream. From the end, -113
    // does the same: 112 - 113 = -1.
    stream.SetPosition(0);
    Case const failures[] = {
        { -1, SeekOrigin::Begin, HostErrorKind::IO, "offset < 0 from the beginning of stream is invalid" },
        { -1, SeekOrigin::Current, HostErrorKind::IO, "offset is before the stream which is invalid" },
        { -113, SeekOrigin::End, HostErrorKind::IO, "offset is before the stream which is invalid" },
        { int64_t(1) << 31, SeekOrigin::Begin, HostErrorKind::ArgumentOutOfRange, "offset > stream length is invalid" },
        { 0, SeekOrigin(7), HostErrorKind::Argument, "invalid seek origin" },
    };
    for (auto const& c : failures) {
        auto error = Raised([&] { stream.Seek(c.offset, c.origin); });
        EXPECT_EQ(error.Kind(), c.kind) << c.message;
        EXPECT_EQ(std::string_view(error.what()), c.message);
    }
    // None of the refused seeks may have moved the position.
    EXPECT_EQ(stream.Position(), 0);

    // A relative seek whose 32-bit position would wrap is refused as well.
    stream.SetPosition(10);
    EXPECT_EQ(Raised([&] { stream.Seek(VStream::MemStreamMaxLength, SeekOrigin::Current); }).Kind(), HostErrorKind::IO);
}

TEST(VStream, ArgumentChecksInOrder)
{
    VStream stream(Encrypted(Plain(32)), std::string(kKey));
    std::vector<uint8_t> out(8);
    struct Case {
        std::span<uint8_t> buffer;
        int offset;
        int count;
        HostErrorKind kind;
        std::string_view message;
        std::string_view param;
    };
    // Offset and count are wrong as well, so the error shows that the buffer is checked first.
    auto none = Raised([&] { (void)stream.Read(nullptr, -1, -1); });
    EXPECT_EQ(none.Kind(), HostErrorKind::ArgumentNull);
    EXPECT_EQ(std::string_view(none.what()), "buffer == null");
    EXPECT_EQ(none.ParamName(), "buffer");
    // The first case has two bad values and must report the offset. In the last, each value is
    // fine alone, but 4 + 5 exceeds the 8 bytes of the buffer, so no single parameter is named.
    Case const cases[] = {
        { out, -1, -1, HostErrorKind::ArgumentOutOfRange, "offset < 0", "offset" },
        { out, 0, -1, HostErrorKind::ArgumentOutOfRange, "count < 0", "count" },
        { out, 4, 5, HostErrorKind::Argument, "invalid buffer length", "" },
    };
    for (auto const& c : cases) {
        auto error = Raised([&] { (void)stream.Read(c.buffer, c.offset, c.count); });
        EXPECT_EQ(error.Kind(), c.kind) << c.message;
        EXPECT_EQ(std::string_view(error.what()), c.message);
        EXPECT_EQ(error.ParamName(), c.param);
    }

    auto negative = Raised([&] { stream.SetPosition(-1); });
    EXPECT_EQ(std::string_view(negative.what()), "value < 0 is invalid");
    EXPECT_EQ(negative.ParamName(), "value");
    auto tooFar = Raised([&] { stream.SetPosition(int64_t(1) << 31); });
    EXPECT_EQ(std::string_view(tooFar.what()), "value > stream length is invalid");
}

TEST(VStream, ReadOnlyAndClosed)
{
    // 32 bytes encrypt to 48, the length expected after closing.
    VStream stream(Encrypted(Plain(32)), std::string(kKey));
    EXPECT_FALSE(stream.CanWrite());
    EXPECT_EQ(std::string_view(Raised([&] { stream.Write(Plain(4), 0, 4); }).what()), "VStream does not support write method!");
    EXPECT_EQ(Raised([&] { stream.SetLength(4); }).Kind(), HostErrorKind::NotImplemented);
    EXPECT_EQ(std::string_view(Raised([&] { (void)stream.GetBuffer(); }).what()), "UnauthorizedAccess to get member buffer");
    // Starts non-empty, so the check below proves that the refused call clears it.
    std::vector<uint8_t> segment { 1 };
    EXPECT_FALSE(stream.TryGetBuffer(segment));
    EXPECT_TRUE(segment.empty());

    stream.Dispose();
    EXPECT_FALSE(stream.CanRead());
    EXPECT_FALSE(stream.CanSeek());
    std::vector<uint8_t> out(4);
    auto closed = Raised([&] { (void)stream.Read(out, 0, 4); });
    EXPECT_EQ(closed.Kind(), HostErrorKind::EndOfStream);
    EXPECT_EQ(std::string_view(closed.what()), "stream is closed");
    // The queries still answer once closed.
    EXPECT_EQ(stream.Length(), 48);
    // Still 0, because the refused read did not advance it.
    EXPECT_EQ(stream.Position(), 0);
}

// Keys shorter than 16 characters are replaced by the default key; longer ones are kept as given,
// even when their length is no AES key size. The constructor does not complain about such a key,
// the first read does.
TEST(VStream, KeyChoice)
{
    auto plain = Plain(40);
    struct Case {
        std::string key;
        std::string_view expectedKey;
    };
    std::string const longKey = "0123456789abcdefghij";
    Case const cases[] = {
        { "0123456789abcde", DefaultHotKey() }, // 15 characters
        { "", DefaultHotKey() },
        { std::string(kKey), kKey },
        { longKey, longKey },
    };
    for (auto const& c : cases) {
        VStream stream({}, c.key);
        EXPECT_EQ(stream.Key(), c.expectedKey) << c.key;
    }

    // The image is encrypted with the default key while the stream is given 5 characters, so the
    // plain text comes back through the replacement.
    VStream fallback(Encrypted(plain, DefaultHotKey()), "short");
    EXPECT_EQ(ReadAt(fallback, 0, 40), plain);

    // AES rejects a 20-byte key: every read fails and says so.
    VStream wrongLength(Encrypted(plain), longKey);
    std::vector<uint8_t> out(8);
    // A block start, a later block start and a position inside a block. All lie within the 48-byte
    // image, so the failure can't be mistaken for the end of the stream.
    for (int64_t position : { 0, 16, 33 }) {
        wrongLength.SetPosition(position);
        auto error = Raised([&] { (void)wrongLength.Read(out, 0, 8); });
        EXPECT_EQ(error.Kind(), HostErrorKind::IO);
        EXPECT_EQ(wrongLength.Position(), position);
    }
}

TEST(VStream, UnencryptedReadsReturnTheStoredBytes)
{
    // 50 is not a multiple of 16: without decryption the stream needs no whole blocks and delivers
    // the tail as stored.
    auto stored = Plain(50);
    VStream stream(stored, std::string(kKey));
    stream.SetEncrypted(false);
    EXPECT_EQ(ReadAt(stream, 0, 100), stored);
    EXPECT_EQ(ReadAt(stream, 13, 5), std::vector<uint8_t>(stored.begin() + 13, stored.begin() + 18));
}

TEST(VStream, EmptyStream)
{
    VStream stream({}, std::string(kKey));
    EXPECT_EQ(stream.Length(), 0);
    std::vector<uint8_t> out(4);
    EXPECT_EQ(stream.Read(out, 0, 4), 0);
}
