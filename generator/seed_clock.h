// Where a generation takes its seeds from: the clock, or one fixed seed for a repeatable run.
#pragma once

class SeedClock {
  public:
    SeedClock() = default; // the clock
    static SeedClock fixed(long seed);

    // The seed for a generator that is seeded "from the clock": the current time, or the
    // fixed seed.
    long seed() const;

  private:
    bool fixed_ = false;
    long fixed_seed_ = 0;
};
