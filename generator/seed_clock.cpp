#include "generator/seed_clock.h"

#include <ctime>

namespace {
bool fixed_seed_active = false;
long fixed_seed = 0;
} // namespace

long clock_seed() {
    return fixed_seed_active ? fixed_seed : static_cast<long>(std::time(nullptr));
}

FixedSeedGuard::FixedSeedGuard(bool active, long seed)
    : saved_active_(fixed_seed_active), saved_seed_(fixed_seed) {
    fixed_seed_active = active;
    fixed_seed = seed;
}

FixedSeedGuard::~FixedSeedGuard() {
    fixed_seed_active = saved_active_;
    fixed_seed = saved_seed_;
}
