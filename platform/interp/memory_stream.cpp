/*
 * Serves reads and seeks over one owned byte vector, with a signed position that Seek may place
 * beyond the end and that Read then treats as end of data.
 */
#include "platform/interp/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace Interp {

MemoryStream::MemoryStream(std::vector<std::byte> bytes)
    : _bytes(std::move(bytes))
{
}

MemoryStream MemoryStream::FromBytes(std::span<uint8_t const> bytes)
{
    std::vector<std::byte> copy(bytes.size());
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(copy.data(), bytes.data(), bytes.size());
    return MemoryStream(std::move(copy));
}

Result<size_t> MemoryStream::Read(std::span<std::byte> buffer)
{
    // Clamped to 0 for a position past the end: with 10 bytes and position 12, the difference is
    // -2 and the read returns 0.
    int64_t available = std::max<int64_t>(0, int64_t(_bytes.size()) - _position);
    size_t count = size_t(std::min<int64_t>(available, int64_t(buffer.size())));
    if (count > 0)
        std::memcpy(buffer.data(), _bytes.data() + _position, count);
    _position += int64_t(count);
    return count;
}

Result<int64_t> MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? _position : int64_t(_bytes.size());
    if (base + offset < 0)
        return Error::Managed("System.IO.IOException", "An attempt was made to move the position before the beginning of the stream.");
    // The position changes only once the target has passed the check, so a refused seek leaves it
    // as it was.
    _position = base + offset;
    return _position;
}

}
