#pragma once

#include "content/fwd.h"
#include "platform/tasks/task.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tolva {

// File integrity and bundle protection: the CRC of the version and CRC logs, the readers through
// which every bundle file is loaded (and decrypted), and the matching encryption for content tools.
class VerifyHelper {
public:
    // CRC-32/MPEG-2: polynomial 0x04C11DB7, most significant bit first, no final XOR.
    static constexpr uint32_t kPolynomial = 0x04C11DB7u;
    static constexpr uint32_t kInitialRegister = 0xFFFFFFFFu;

    // Entry n: the byte n in the top 8 bits of the register, shifted through 8 division steps.
    static constexpr std::array<uint32_t, 256> CRCTable = [] {
        std::array<uint32_t, 256> table {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t reg = n << 24;
            for (int step = 0; step < 8; ++step)
                reg = (reg & 0x80000000u) ? (reg << 1) ^ kPolynomial : reg << 1;
            table[n] = reg;
        }
        return table;
    }();

    // CRC of `bytes` (0xFFFFFFFF for none). Any thread; does not keep the bytes.
    static uint32_t GetCRC32(std::span<uint8_t const> bytes);
    // Continues a CRC register over more bytes: GetCRC32(a + b) == UpdateCRC32(GetCRC32(a), b).
    // Any thread.
    static uint32_t UpdateCRC32(uint32_t reg, std::span<uint8_t const> bytes);
    // The same register update one table lookup per byte: the definition the fast path is checked
    // against. Any thread.
    static uint32_t UpdateCRC32ByTable(uint32_t reg, std::span<uint8_t const> bytes);

    // CRC of the whole file at a path or URL, read without a time limit; 0 when it cannot be read
    // (no message). Main thread; completes on the main thread.
    static Tasks::Task<uint32_t> GetFileCRC32(std::string location);

    // XORs data[i] with the low byte of key[i mod key.size()], in place; its own inverse. An empty
    // key with non-empty data throws std::out_of_range. Any thread.
    static void XorTransform(std::span<uint8_t> data, std::u16string_view key);

    // Reads the whole location (path or URL), blocking the calling thread, and decrypts it when a
    // key is given. None when the read failed (no message). Main thread.
    static std::optional<std::vector<uint8_t>> GetDecryptData(std::string const& location, std::optional<std::u16string_view> secretKey);
    // The same without blocking; the pending request is stored in `loadProgress` (when given) right
    // after it starts. The key is copied at the call. Main thread; completes on the main thread.
    static Tasks::Task<std::optional<std::vector<uint8_t>>> GetDecryptDataAsync(std::string location, WebLoadProgress* loadProgress, std::optional<std::u16string_view> secretKey);

    // The bytes of an existing file XORed with the characters of `keyText` (UTF-8); the file is not
    // changed. Throws std::filesystem::filesystem_error for a missing or unreadable file. Any thread.
    static std::vector<uint8_t> CreateEncryptData(std::string const& filePath, std::string_view keyText);

    // MD5 of the UTF-8 text itself, as 32 lower-case hexadecimal digits. Any thread.
    static std::string GetMd5Hash(std::string_view text);

    // Length in bytes of an existing file; throws std::filesystem::filesystem_error otherwise.
    static int64_t GetFileLength(std::string const& filePath);
};

}
