#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Velmor::Core {

// A 128-bit identifier (a version-4 UUID when drawn by NewRandom).
struct Uuid {
    std::array<uint8_t, 16> bytes {};

    // A version-4 UUID from the operating system's random source. Any thread.
    static Uuid NewRandom();
    bool IsZero() const;
    // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower case.
    std::string ToString() const;
    friend bool operator==(Uuid const&, Uuid const&) = default;
};

}
