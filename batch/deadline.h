#pragma once
#include <chrono>

// A wall-time limit that a loop asks about on every step. Reading the clock costs little but
// not nothing beside a short cycle, so it is read only every `stride` questions, the stride
// adapting so that the clock is read about once a millisecond: a limit is then noticed within
// a millisecond or one step, whichever is longer. The clock is the monotonic one, which
// forked workers share, so one deadline serves every worker of a command.
class Deadline {
  public:
    using Clock = std::chrono::steady_clock;

    Deadline() = default; // never passes
    explicit Deadline(Clock::time_point at) : at_(at), set_(true) {}
    // seconds from now (more than 0)
    static Deadline in_seconds(double seconds);

    bool set() const { return set_; }
    Clock::time_point at() const { return at_; }

    // True once the time is up (and from then on).
    bool passed();
    // Milliseconds left, 0 when passed; a large number when not set.
    long milliseconds_left() const;

  private:
    Clock::time_point at_{};
    bool set_ = false;
    bool passed_ = false;
    unsigned stride_ = 1;           // questions between two readings of the clock
    unsigned until_reading_ = 0;    // questions left before the next reading
    Clock::time_point last_read_{}; // time of the last reading
};
