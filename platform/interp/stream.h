#pragma once

#include "platform/interp/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Interp {

enum class SeekOrigin { Begin, Current, End };

// A readable, seekable byte stream: what the bridge reads an assembly or its symbols through. The
// host's decrypting stream implements it; MemoryStream is the plain one.
class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to buffer.size() bytes at the position and moves past them; 0 at the end.
    virtual Result<size_t> Read(std::span<std::byte> buffer) = 0;
    // Moves the position; the new position, or an error for one before the start.
    virtual Result<int64_t> Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Position() = 0;
    virtual int64_t Length() = 0;
};

}
