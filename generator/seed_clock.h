// Where the generators take their seeds from: the clock, or one fixed seed for a repeatable run.
#pragma once

// The seed for a generator that is seeded "from the clock": the current time, or the fixed
// seed while one is set.
long clock_seed();

// Sets a fixed seed for as long as the guard lives (a seeded generation), then restores the
// earlier setting.
class FixedSeedGuard {
  public:
    explicit FixedSeedGuard(bool active, long seed);
    ~FixedSeedGuard();
    FixedSeedGuard(const FixedSeedGuard&) = delete;
    FixedSeedGuard& operator=(const FixedSeedGuard&) = delete;

  private:
    bool saved_active_; // the setting before the guard
    long saved_seed_;
};
