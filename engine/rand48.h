#pragma once
#include <cstdint>

// The 48-bit linear congruential generator of the C library's srand48/lrand48, held by one
// network so that networks on different threads draw independently. Same seed, same numbers
// as the C library's generator, draw for draw.
class Rand48 {
  public:
    // Seeded with 1, as the desktop program seeds at start-up.
    Rand48() { seed(1); }

    // srand48: the high 32 bits of the state are the seed's low 32 bits, the low 16 are 0x330E.
    void seed(long value) {
        state_ = ((static_cast<std::uint64_t>(value) & 0xFFFFFFFFu) << 16) | 0x330Eu;
    }

    // lrand48: a non-negative number below 2^31, the top 31 bits of the next state.
    long next() {
        state_ = (state_ * 0x5DEECE66Dull + 0xBu) & ((1ull << 48) - 1);
        return static_cast<long>(state_ >> 17);
    }

    // next() modulo count (count > 0): the remainder every draw of the network takes. The
    // number is not negative, so the 32-bit unsigned remainder is the signed one, and cheaper.
    unsigned below(unsigned count) { return static_cast<unsigned>(next()) % count; }

  private:
    std::uint64_t state_; // the 48-bit state X of X' = (a X + c) mod 2^48
};
