#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Velmor::Core {

// Scratch byte arrays shared by every user on a thread, handed out in power-of-two sizes and kept
// for reuse, so that many small reads do not allocate. Each thread has its own pool, so no lock.
class ByteArrayPool {
public:
    // A rented array; goes back to the pool of the renting thread when destroyed.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(Lease const&) = delete;
        Lease& operator=(Lease const&) = delete;
        ~Lease();

        // The first `size` bytes asked for; the contents are whatever the last user left.
        std::span<uint8_t> Bytes() const { return { _array.get(), _size }; }
        uint8_t* Data() const { return _array.get(); }

    private:
        friend class ByteArrayPool;
        Lease(std::unique_ptr<uint8_t[]> array, size_t size, size_t bucket);
        std::unique_ptr<uint8_t[]> _array;
        size_t _size = 0;
        size_t _bucket = 0;
    };

    // Rents an array of at least `size` bytes from the calling thread's pool.
    static Lease Rent(size_t size);
    // Arrays currently parked in the calling thread's pool (tests).
    static size_t ParkedCount();

private:
    static void GiveBack(std::unique_ptr<uint8_t[]> array, size_t bucket);
};

}
