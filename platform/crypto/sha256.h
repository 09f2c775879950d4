#pragma once

#include "platform/core/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Crypto {

using Sha256Digest = std::array<uint8_t, 32>;

// SHA-256 over bytes that arrive in pieces. One thread at a time.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void Update(std::span<uint8_t const> bytes);
    // The digest of everything given since the start or the last Reset.
    Sha256Digest Digest() const;
    void Reset();

private:
    struct State;
    std::unique_ptr<State> _state;
};

// The SHA-256 of `bytes`. Any thread.
Sha256Digest Sha256Of(std::span<uint8_t const> bytes);

}
