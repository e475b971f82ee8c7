#include "batch/deadline.h"

namespace {
// Readings about this far apart: far below the 50 ms a limit may be overrun by.
constexpr std::chrono::microseconds READ_EVERY{1000};
constexpr unsigned MAX_STRIDE = 1u << 16;
} // namespace

Deadline Deadline::in_seconds(double seconds) {
    return Deadline(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(seconds)));
}

bool Deadline::passed() {
    if (!set_ || passed_) return passed_;
    if (until_reading_ > 0) {
        --until_reading_;
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (now >= at_) return passed_ = true;
    if (last_read_ != Clock::time_point{}) {
        // Steps came quicker than wanted: read less often (at most twice as rarely); slower:
        // at once as often as the last steps' pace asks, so a run whose cycles grow longer
        // (evolved nodes pile up) still stops in time.
        const auto since = now - last_read_;
        if (since < READ_EVERY / 2 && stride_ < MAX_STRIDE) {
            stride_ *= 2;
        } else if (since > READ_EVERY * 2) {
            const double scale = static_cast<double>(READ_EVERY.count()) /
                                 std::chrono::duration<double, std::micro>(since).count();
            const double wanted = static_cast<double>(stride_) * scale;
            stride_ = wanted < 1 ? 1 : static_cast<unsigned>(wanted);
        }
    }
    last_read_ = now;
    until_reading_ = stride_ - 1;
    return false;
}

long Deadline::milliseconds_left() const {
    if (!set_) return 1L << 30;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - Clock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}
