#pragma once
#include <cstddef>
#include <vector>

// The energy after each cycle of the run, from its start: the progress chart draws it, File >
// Save Energy... writes it. A very long run keeps every second sample once the history is
// full, then every fourth, and so on, so that it stays within a bound.
struct EnergyHistory {
    std::vector<int> values; // sample k * per_sample at index k
    unsigned count = 0;      // samples appended since the run started (or the last reset)
    unsigned per_sample = 1; // cycles between two kept samples: 1, 2, 4, ...
    std::size_t max_kept;    // samples kept at most before every second one goes

    explicit EnergyHistory(std::size_t max_samples = std::size_t(1) << 22)
        : max_kept(max_samples < 2 ? 2 : max_samples) {}
    void append(int e) {
        if (count % per_sample == 0) {
            values.push_back(e);
            if (values.size() > max_kept) thin_out();
        }
        ++count;
    }
    void reset() {
        values.clear();
        count = 0;
        per_sample = 1;
    }
    // The sample appended as number k (counted from 0), or the kept one just before it.
    int at(unsigned k) const { return values[k / per_sample]; }

  private:
    void thin_out() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < values.size(); i += 2)
            values[kept++] = values[i];
        values.resize(kept);
        per_sample *= 2;
    }
};
