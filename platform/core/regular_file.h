#pragma once

#include "platform/core/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Velmor {

// Size caps of the files read whole from outside input, checked before a byte is read.
inline constexpr uint64_t kKeyFileMaxBytes = uint64_t(4) << 10; // a key or a PEM key pair
inline constexpr uint64_t kAssemblyFileMaxBytes = uint64_t(256) << 20; // an assembly or its symbols
inline constexpr uint64_t kSourceAssetMaxBytes = uint64_t(2) << 30; // one source file of a package
inline constexpr uint64_t kDocumentMaxBytes = uint64_t(64) << 20; // a scene, settings or other JSON document
inline constexpr uint64_t kSmallDocumentMaxBytes = uint64_t(64) << 10; // a session, a stand-in's settings, an input script
inline constexpr uint64_t kNoSizeCap = UINT64_MAX;

// A regular file opened for reading, with its size as fstat reported it at open. A pipe, a device,
// a socket or a directory is refused at open (opened non-blocking, so a FIFO with no writer does
// not wait), and so is a file larger than the cap, whose bytes are then never read. Move-only; the
// descriptor is closed with the object. Any thread; one thread at a time per object.
class RegularFile {
public:
    // Opens `path`. Errors read "cannot read PATH: why".
    static Result<RegularFile> Open(std::string const& path, uint64_t maxBytes);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(RegularFile const&) = delete;
    RegularFile& operator=(RegularFile const&) = delete;
    ~RegularFile();

    int Fd() const { return _fd; }
    uint64_t Size() const { return _size; }
    std::string const& Path() const { return _path; }

    // The file's absolute path with every symbolic link resolved, read from the open descriptor, so
    // that a link swapped after the open cannot change the answer (without /proc: the path opened,
    // resolved now); empty when it cannot be told.
    std::string ResolvedPath() const;

    // Reads up to `into.size()` bytes at `offset`; fewer only at the end of the file. Retries
    // interrupted and short reads.
    Result<size_t> ReadAt(uint64_t offset, std::span<uint8_t> into) const;

    // Every byte up to the size seen at open (fewer when the file shrank since; a file that grew
    // is read only up to that size, so the cap holds). A size that cannot be allocated is an error.
    Result<std::vector<uint8_t>> ReadAll() const;

private:
    RegularFile(int fd, uint64_t size, std::string path);

    int _fd = -1;
    uint64_t _size = 0;
    std::string _path;
};

// The whole regular file at `path`, at most `maxBytes` long (rules of RegularFile). Any thread.
Result<std::vector<uint8_t>> ReadRegularFile(std::string const& path, uint64_t maxBytes);
// The same, as text (the bytes as they are; no encoding is checked).
Result<std::string> ReadRegularFileText(std::string const& path, uint64_t maxBytes);

}
