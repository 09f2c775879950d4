#pragma once

#include "platform/interp/stream.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// Origin of a seek, with the values of the standard stream library.
enum class SeekOrigin : int32_t {
    Begin = 0,
    Current = 1,
    End = 2,
};

// A read-only, seekable stream over one in-memory copy of the encrypted hot assembly (AES-ECB,
// PKCS#7 padded) that decrypts on read: each read decrypts only the 16-byte blocks it touches, so
// nothing is decrypted ahead. Errors are HostError; through the interpreter's stream interface
// they come back as managed errors of the same type. Main thread; one reader at a time.
class VStream final : public Interp::Stream {
public:
    static constexpr int32_t MemStreamMaxLength = 2147483647;

    // Copies `buffer` (empty for none). A `key` shorter than 16 characters is replaced by the live
    // boot controller's key when that one has 16 or more, else by the built-in default key.
    VStream(std::span<uint8_t const> buffer, std::string key);
    // The live boot controller's key, read when a stream is made; null when there is none. The boot
    // layer hands it down, so that this layer needs nothing above it.
    static void SetControllerKey(std::string const* key);
    static std::string const* ControllerKey();
    VStream(VStream const&) = delete;
    VStream& operator=(VStream const&) = delete;

    bool CanRead() const { return _isOpen; }
    bool CanSeek() const { return _isOpen; }
    bool CanWrite() const { return false; }
    // Bytes of data (the encrypted image's length). Logs "stream is closed" once disposed.
    int64_t Length() override;
    // Current read position. Logs "stream is closed" once disposed.
    int64_t Position() override;
    // Moves the read position; a position past the end is accepted (reads there return 0).
    void SetPosition(int64_t value);
    // Releases the copy of the image; later reads fail with "stream is closed".
    void Dispose();
    void Flush() { }
    // Moves the read position relative to `loc`; returns the new position.
    int64_t Seek(int64_t offset, SeekOrigin loc);
    // Always raises a not-implemented error.
    [[noreturn]] void SetLength(int64_t value);
    // Reads up to `count` bytes into `buffer` at `offset` (decrypted unless Encrypted is off);
    // returns the bytes delivered, 0 at or past the end.
    int Read(std::span<uint8_t> buffer, int offset, int count);
    // A read into no buffer: raises the argument-null error for "buffer".
    [[noreturn]] int Read(std::nullptr_t buffer, int offset, int count);
    // Always raises "VStream does not support write method!".
    [[noreturn]] void Write(std::span<uint8_t const> buffer, int offset, int count);
    // Never allowed: raises "UnauthorizedAccess to get member buffer".
    std::vector<uint8_t> GetBuffer() const;
    // Never allowed: false, with `segment` left empty.
    bool TryGetBuffer(std::vector<uint8_t>& segment) const;
    // Bytes given at construction. Logs "stream is closed" once disposed.
    int64_t Capacity() const;

    // The interpreter's stream interface over the operations above.
    Interp::Result<size_t> Read(std::span<std::byte> buffer) override;
    Interp::Result<int64_t> Seek(int64_t offset, Interp::SeekOrigin origin) override;

    bool Encrypted() const { return _encrypted; }
    void SetEncrypted(bool encrypted) { _encrypted = encrypted; }

    // The key reads decrypt with (after the fallback of the constructor). Tests.
    std::string const& Key() const { return _key; }

private:
    void ReadPlain(int32_t start, int32_t count, uint8_t* out) const;

    std::vector<uint8_t> _buffer;
    int32_t _origin = 0;
    int32_t _position = 0;
    int32_t _length = 0;
    int32_t _capacity = 0;
    std::string _key;
    std::string _defaultKey;
    bool _encrypted = true;
    bool _exposable = false;
    bool _isOpen = false;
};

// Number of UTF-16 code units of a UTF-8 text: the length the game's keys are checked by.
size_t KeyLength(std::string_view key);

}
