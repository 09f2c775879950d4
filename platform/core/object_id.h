#pragma once

#include <cstdint>

namespace Velmor {

// Identity of an engine object: a slot index and the slot's generation when the object was made.
// Once the object is gone the slot's generation moves on and every id of it reads as none. Managed
// code holds these (packed into 64 bits), never C++ pointers.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool IsNone() const { return index == 0; }
    uint64_t Packed() const { return (uint64_t(generation) << 32) | index; }
    static ObjectId FromPacked(uint64_t packed) { return { uint32_t(packed), uint32_t(packed >> 32) }; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

}
