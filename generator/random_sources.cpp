#include "generator/random_sources.h"

#include <cstdlib>

void Random48::seed(long seed) {
    const unsigned long low = static_cast<unsigned long>(seed) & 0xFFFFFFFFul;
    state_[0] = 0x330E;
    state_[1] = static_cast<unsigned short>(low & 0xFFFF);
    state_[2] = static_cast<unsigned short>(low >> 16);
}

// erand48 is drand48 on a state the caller keeps.
double Random48::next() {
    return erand48(state_);
}

void AdditiveRandom::seed(unsigned seed) {
    if (seed == 0) seed = 1;
    // The first word is the seed; the others follow by the minimal standard generator
    // (16807 x mod 2^31 - 1, by Schrage's method) from the seed taken as a signed 32-bit
    // word, so that a seed of 2^31 or more starts from a negative one.
    table_[0] = seed;
    std::int32_t word = static_cast<std::int32_t>(seed);
    for (int i = 1; i < degree; ++i) {
        const long high = word / 127773;
        const long low = word % 127773;
        long next = 16807 * low - 2836 * high;
        if (next < 0) next += 2147483647;
        word = static_cast<std::int32_t>(next);
        table_[i] = static_cast<std::uint32_t>(word);
    }
    front_ = separation;
    rear_ = 0;
    // The first ten rounds of the table are thrown away.
    for (int i = 0; i < 10 * degree; ++i)
        next();
}

int AdditiveRandom::next() {
    const std::uint32_t sum = table_[front_] += table_[rear_];
    if (++front_ == degree) front_ = 0;
    if (++rear_ == degree) rear_ = 0;
    return static_cast<int>(sum >> 1); // the lowest bit is the least random
}
