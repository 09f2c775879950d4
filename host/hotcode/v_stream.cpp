#include "host/hotcode/v_stream.h"

#include "host/hotcode/byte_array_pool.h"
#include "host/hotcode/crypto_mgr.h"
#include "host/hotcode/default_key.h"
#include "host/host_error.h"
#include "host/log/log.h"
#include "platform/core/process_state.h"
#include "platform/core/utf8.h"
#include "platform/interp/result.h"

#include <algorithm>
#include <cstring>

namespace Velmor::Core {

namespace {

constexpr size_t kInitialCapacity = 524288;
constexpr size_t kBlock = 16;
constexpr std::string_view kClosed = "stream is closed";

std::string const*& LiveControllerKey()
{
    static std::string const* key = nullptr;
    return key;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::VStream", Velmor::ProcessState::Stage::Facades, [] { LiveControllerKey() = nullptr; });

}

// Counts UTF-16 code units, not bytes: "é" is 1 although it takes two bytes in UTF-8, and a
// character outside the Basic Multilingual Plane is 2.
size_t KeyLength(std::string_view key)
{
    return Velmor::Utf8ToUtf16(key).size();
}

VStream::VStream(std::span<uint8_t const> buffer, std::string key)
    : _defaultKey(DefaultHotKey())
{
    _buffer.reserve(std::max(kInitialCapacity, buffer.size()));
    _buffer.assign(buffer.begin(), buffer.end());
    _capacity = int32_t(buffer.size());
    _key = std::move(key);
    _length = _capacity;
    _exposable = false;
    _isOpen = true;
    _origin = 0;

    if (KeyLength(_key) < 16) {
        if (auto const* controllerKey = ControllerKey(); controllerKey && KeyLength(*controllerKey) >= 16)
            _key = *controllerKey;
        else
            _key = _defaultKey;
    }
}

void VStream::SetControllerKey(std::string const* key)
{
    LiveControllerKey() = key;
}

std::string const* VStream::ControllerKey()
{
    return LiveControllerKey();
}

int64_t VStream::Length()
{
    // The position and length members only log on a closed stream and still answer from the stored
    // fields; Read throws instead.
    if (!_isOpen)
        Log::PrintError(kClosed);
    return int64_t(_length) - _origin;
}

int64_t VStream::Position()
{
    if (!_isOpen)
        Log::PrintError(kClosed);
    return int64_t(_position) - _origin;
}

int64_t VStream::Capacity() const
{
    if (!_isOpen)
        Log::PrintError(kClosed);
    return int64_t(_capacity) - _origin;
}

void VStream::SetPosition(int64_t value)
{
    if (value < 0)
        throw HostError(HostErrorKind::ArgumentOutOfRange, "value < 0 is invalid", "value");
    if (!_isOpen)
        Log::PrintError(kClosed);
    // The bound is MemStreamMaxLength, not the length of the data, so a position past the end is
    // accepted and Read then returns 0.
    if (value > MemStreamMaxLength)
        throw HostError(HostErrorKind::ArgumentOutOfRange, "value > stream length is invalid", "value");
    _position = _origin + int32_t(value);
}

void VStream::Dispose()
{
    // Assigning an empty list clears the vector but can keep its capacity; shrink_to_fit then asks
    // for the memory to be released. `_length` keeps its value, so it is `_isOpen` that stops Read
    // from touching the emptied buffer.
    _buffer = {};
    _buffer.shrink_to_fit();
    _isOpen = false;
}

int64_t VStream::Seek(int64_t offset, SeekOrigin loc)
{
    if (!_isOpen)
        Log::PrintError(kClosed);
    if (offset > MemStreamMaxLength)
        throw HostError(HostErrorKind::ArgumentOutOfRange, "offset > stream length is invalid", "offset");

    // Relative seeks are checked both as the 32-bit position the stream keeps and in 64 bits, so
    // that neither a wrapped nor a plainly negative result slips through.
    auto relative = [this, offset](int32_t base) {
        // Added as unsigned because signed overflow is undefined behavior; the cast back then
        // gives the wrapped position.
        int32_t wrapped = int32_t(uint32_t(base) + uint32_t(int32_t(offset)));
        // With `_origin` 0, base 2147483647 and offset 1 have a positive 64-bit sum but wrap to
        // -2147483648. Base 100 and offset -4294967296 wrap back to 100, but the 64-bit sum is
        // negative. Each test catches the case the other lets through.
        if (int64_t(base) + offset < _origin || wrapped < _origin)
            throw HostError(HostErrorKind::IO, "offset is before the stream which is invalid");
        return wrapped;
    };

    switch (loc) {
    case SeekOrigin::Begin:
        if (offset < 0)
            throw HostError(HostErrorKind::IO, "offset < 0 from the beginning of stream is invalid");
        _position = _origin + int32_t(offset);
        break;
    case SeekOrigin::Current:
        _position = relative(_position);
        break;
    case SeekOrigin::End:
        // Offsets from the end are normally negative: length 100 and offset -16 give position 84.
        // A positive offset lands past the data.
        _position = relative(_length);
        break;
    default:
        throw HostError(HostErrorKind::Argument, "invalid seek origin");
    }
    return _position;
}

void VStream::SetLength(int64_t)
{
    throw HostError(HostErrorKind::NotImplemented, "The method or operation is not implemented.");
}

void VStream::Write(std::span<uint8_t const>, int, int)
{
    throw HostError(HostErrorKind::NotSupported, "VStream does not support write method!");
}

// Returns a copy, and only when `_exposable` is set; the constructor clears it.
std::vector<uint8_t> VStream::GetBuffer() const
{
    if (!_exposable)
        throw HostError(HostErrorKind::UnauthorizedAccess, "UnauthorizedAccess to get member buffer");
    return { _buffer.begin(), _buffer.begin() + _length };
}

bool VStream::TryGetBuffer(std::vector<uint8_t>& segment) const
{
    // Cleared before the test, so a false return never leaves the caller's old bytes behind.
    segment.clear();
    if (_exposable && _isOpen) {
        segment.assign(_buffer.begin() + _origin, _buffer.begin() + _length);
        return true;
    }
    return false;
}

// Chosen for a literal nullptr, so that it is reported as a null argument.
int VStream::Read(std::nullptr_t, int, int)
{
    throw HostError(HostErrorKind::ArgumentNull, "buffer == null", "buffer");
}

int VStream::Read(std::span<uint8_t> buffer, int offset, int count)
{
    if (offset < 0)
        throw HostError(HostErrorKind::ArgumentOutOfRange, "offset < 0", "offset");
    if (count < 0)
        throw HostError(HostErrorKind::ArgumentOutOfRange, "count < 0", "count");
    // Subtracting in 64 bits avoids the overflow that offset + count could have in int. A buffer
    // of 10 with offset 8 leaves 2, so a count of 4 is refused.
    if (int64_t(buffer.size()) - offset < count)
        throw HostError(HostErrorKind::Argument, "invalid buffer length");
    if (!_isOpen)
        throw HostError(HostErrorKind::EndOfStream, std::string(kClosed));

    // Negative when the position lies past the end: length 100 and position 120 give -20. The
    // signed minimum carries that through to the test below, which returns 0 for end of data.
    int64_t available = int64_t(_length) - _position;
    int32_t n = int32_t(std::min<int64_t>(count, available));
    if (n < 1)
        return 0;

    if (_encrypted) {
        try {
            ReadPlain(_position, n, buffer.data() + offset);
        } catch (HostError const& error) {
            // Logged here and rethrown. `_position` has not moved yet, so a failed read leaves the
            // stream where it was.
            Log::PrintError(error.FullText());
            throw;
        }
    } else {
        std::memcpy(buffer.data() + offset, _buffer.data() + _position, size_t(n));
    }
    _position += n;
    return n;
}

Interp::Result<size_t> VStream::Read(std::span<std::byte> buffer)
{
    try {
        // Clamped because the other overload counts in int. A very large buffer just gets a short
        // read.
        int count = int(std::min<size_t>(buffer.size(), size_t(MemStreamMaxLength)));
        return size_t(Read(std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()), 0, count));
    } catch (HostError const& error) {
        return error.ToInterpError();
    }
}

Interp::Result<int64_t> VStream::Seek(int64_t offset, Interp::SeekOrigin origin)
{
    try {
        // Converted by number, so both enums must number their origins alike; a value the switch
        // does not know becomes an Argument error.
        return Seek(offset, SeekOrigin(int32_t(origin)));
    } catch (HostError const& error) {
        return error.ToInterpError();
    }
}

// Decrypts the blocks that hold [start, start + count) and writes those plain bytes to `out`.
// Only the delivered bytes are decrypted: a wider window would be thrown away after the copy.
void VStream::ReadPlain(int32_t start, int32_t count, uint8_t* out) const
{
    // ECB decrypts each block on its own, so work can start at any multiple of 16. Start 37 gives
    // blockStart 32 and skip 5. Read has already clamped the range to the data.
    size_t blockStart = size_t(start) & ~(kBlock - 1);
    size_t skip = size_t(start) - blockStart;
    auto failed = [start] {
        return HostError(HostErrorKind::IO, "could not decrypt the stream at position " + std::to_string(start));
    };

    // Whole blocks inside the data decrypt straight into the reader's buffer.
    if (skip == 0 && count % kBlock == 0) {
        if (!CryptoMgr::AesDecryptWithNoPadding({ _buffer.data() + start, size_t(count) }, { out, size_t(count) }, _key))
            throw failed();
        return;
    }

    // The two extra blocks cover both ragged ends: up to 15 bytes skipped in front and up to 15
    // left over from `count`, 30 at most. Start 37 and count 20 give 16 + 32 = 48 bytes, enough
    // for the 25 needed.
    size_t windowSize = (size_t(count) / kBlock) * kBlock + 2 * kBlock;
    // The window may run past the data: with length 64 and blockStart 32, only 32 of the 48 bytes
    // exist and the other 16 are filled with zeros.
    size_t inData = std::min(windowSize, size_t(_length) - blockStart);
    // The lease returns the array on every exit, including the throw. The array may be larger than
    // asked, 64 bytes for 48, so Bytes() is what keeps the output span as long as the input.
    auto window = ByteArrayPool::Rent(windowSize);
    std::span<uint8_t const> cipher;
    if (inData == windowSize) {
        // A window wholly inside the data is decrypted straight from `_buffer`, which saves a
        // copy. In the other branch input and output are the same memory, which this decryption
        // allows.
        cipher = { _buffer.data() + blockStart, windowSize };
    } else {
        // The tail past the data decrypts from zeros; those bytes never reach the reader.
        std::memcpy(window.Data(), _buffer.data() + blockStart, inData);
        std::memset(window.Data() + inData, 0, windowSize - inData);
        cipher = window.Bytes();
    }
    if (!CryptoMgr::AesDecryptWithNoPadding(cipher, window.Bytes(), _key))
        throw failed();
    // No padding is removed here, since a window can come from the middle of the data; only the
    // requested bytes are copied, starting after the skipped ones.
    std::memcpy(out, window.Data() + skip, size_t(count));
}

}
