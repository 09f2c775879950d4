#pragma once

#include "platform/interp/stream.h"

#include <vector>

namespace Interp {

// A Stream over bytes it owns.
class MemoryStream final : public Stream {
public:
    // An empty stream, a stream over `bytes`, or over a copy of `bytes`.
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::byte> bytes);
    static MemoryStream FromBytes(std::span<uint8_t const> bytes);

    Result<size_t> Read(std::span<std::byte> buffer) override;
    Result<int64_t> Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Position() override { return _position; }
    int64_t Length() override { return int64_t(_bytes.size()); }

    // The whole content; valid while the stream lives.
    std::vector<std::byte> const& Bytes() const { return _bytes; }

private:
    std::vector<std::byte> _bytes;
    int64_t _position = 0;
};

}
