/*
 * Supplies the stored seed if fixed, otherwise the time read afresh at each call.
 */
#include "generator/seed_clock.h"

#include <ctime>

SeedClock SeedClock::fixed(long seed) {
    SeedClock clock;
    clock.fixed_ = true;
    clock.fixed_seed_ = seed;
    return clock;
}

long SeedClock::seed() const {
    return fixed_ ? fixed_seed_ : static_cast<long>(std::time(nullptr));
}
