/*
 * Draws random 128-bit identifiers from the kernel, tests them for all zeros and formats them as
 * hex text.
 */
#include "hotobjects/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace Velmor::Core {

Uuid Uuid::NewRandom()
{
    Uuid id;
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes at `filled` until the array is full.
    while (filled < id.bytes.size()) {
        ssize_t got = getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("no random source for a task identifier");
        }
        filled += size_t(got);
    }
    // The version goes in the high nibble of byte 6 and the variant in the top two bits of byte 8:
    // 0xff becomes 0x4f and 0xbf.
    id.bytes[6] = uint8_t((id.bytes[6] & 0x0f) | 0x40);
    id.bytes[8] = uint8_t((id.bytes[8] & 0x3f) | 0x80);
    return id;
}

bool Uuid::IsZero() const
{
    for (uint8_t b : bytes) {
        if (b)
            return false;
    }
    return true;
}

std::string Uuid::ToString() const
{
    std::string text;
    text.reserve(36);
    char hex[3];
    for (size_t i = 0; i < bytes.size(); i++) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

}
