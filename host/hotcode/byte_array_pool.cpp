/*
 * Recycles byte arrays through per-thread free lists, one for each power of two from 16 bytes to
 * 128 MiB. Rent turns the size into a bucket index and takes the most recently parked array, or
 * allocates one. The index travels in the Lease, whose destructor or move assignment passes the
 * array to GiveBack, which parks it or lets it be freed. Nothing clears the bytes along the way.
 */
#include "host/hotcode/byte_array_pool.h"

#include <array>
#include <bit>
#include <utility>

namespace Velmor::Core {

namespace {

constexpr size_t kMinBucketShift = 4; // 16 bytes
constexpr size_t kBucketCount = 24; // up to 128 MiB; larger arrays are not kept
constexpr size_t kKeptPerBucket = 8;

struct ThreadPool {
    std::array<std::vector<std::unique_ptr<uint8_t[]>>, kBucketCount> buckets;
};

ThreadPool& Pool()
{
    thread_local ThreadPool pool;
    return pool;
}

// Rounds up to a power of two and counts its trailing zeros: 100 becomes 128 = 2^7, so bucket 7 -
// 4 = 3. Sizes 0 to 16 share bucket 0.
size_t BucketOf(size_t size)
{
    size_t rounded = std::bit_ceil(size < 16 ? size_t(16) : size);
    return size_t(std::countr_zero(rounded)) - kMinBucketShift;
}

}

ByteArrayPool::Lease::Lease(std::unique_ptr<uint8_t[]> array, size_t size, size_t bucket)
    : _array(std::move(array))
    , _size(size)
    , _bucket(bucket)
{
}

// The source is left without an array, so its destructor gives nothing back, and with size 0, so
// its Bytes() is empty.
ByteArrayPool::Lease::Lease(Lease&& other) noexcept
    : _array(std::move(other._array))
    , _size(std::exchange(other._size, 0))
    , _bucket(other._bucket)
{
}

ByteArrayPool::Lease& ByteArrayPool::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        // The array held so far must be parked under its own bucket before both members are
        // overwritten; plain assignment would free it.
        if (_array)
            GiveBack(std::move(_array), _bucket);
        _array = std::move(other._array);
        _size = std::exchange(other._size, 0);
        _bucket = other._bucket;
    }
    return *this;
}

ByteArrayPool::Lease::~Lease()
{
    if (_array)
        GiveBack(std::move(_array), _bucket);
}

ByteArrayPool::Lease ByteArrayPool::Rent(size_t size)
{
    size_t bucket = BucketOf(size);
    if (bucket < kBucketCount) {
        auto& parked = Pool().buckets[bucket];
        if (!parked.empty()) {
            auto array = std::move(parked.back());
            parked.pop_back();
            return Lease(std::move(array), size, bucket);
        }
    }
    // Allocates the bucket's full size, not the size asked for, so that an array parked later fits
    // every request of that bucket.
    size_t capacity = size_t(1) << (bucket + kMinBucketShift);
    return Lease(std::make_unique_for_overwrite<uint8_t[]>(capacity), size, bucket);
}

size_t ByteArrayPool::ParkedCount()
{
    size_t count = 0;
    for (auto const& bucket : Pool().buckets)
        count += bucket.size();
    return count;
}

void ByteArrayPool::GiveBack(std::unique_ptr<uint8_t[]> array, size_t bucket)
{
    // The array is owned by the parameter, so returning without parking it frees it; the same
    // happens below when the bucket is full.
    if (bucket >= kBucketCount)
        return;
    auto& parked = Pool().buckets[bucket];
    if (parked.size() < kKeptPerBucket)
        parked.push_back(std::move(array));
}

}
