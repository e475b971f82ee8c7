#pragma once
#include <string>

// What a conversion may build. A small input can describe a huge problem (a group of groups,
// stars over large domains, a matrix of 65536 x 65536 colours), so the converters estimate
// the memory of each part before they build it (domains and their names in the map, tuples,
// also those that stars and group arguments expand to, matrices, records) and refuse the
// input once the total would pass the limit. Sizes are counted in floating point: no count
// can overflow. The estimate errs on the large side, so the process stays below the limit.

// The default limit: 1 GiB.
constexpr double CONVERSION_MEMORY_LIMIT = 1024.0 * 1024 * 1024;

class ConversionBudget {
  public:
    explicit ConversionBudget(double limit = CONVERSION_MEMORY_LIMIT) : limit_(limit) {}

    // Counts `bytes` more; false once the total is over the limit.
    bool spend(double bytes) {
        used_ += bytes;
        return used_ <= limit_;
    }
    double used() const { return used_; }
    double limit() const { return limit_; }

    // "the conversion would need at least 4.3 GB of memory, more than the limit of 1.1 GB"
    // (after a spend that failed: what was counted so far is a lower bound).
    std::string refusal() const;

  private:
    double limit_;
    double used_ = 0;
};

// 1.1 GB, 512 MB, 1000 bytes.
std::string memory_text(double bytes);
