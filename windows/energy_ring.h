#pragma once
#include <vector>

// Ring buffer of the energy after each cycle; the progress chart draws it.
struct EnergyRing {
    std::vector<int> values; // the samples
    unsigned count = 0;      // where the next sample goes; back to 0 when it reaches size
    unsigned size;           // number of samples the ring holds

    explicit EnergyRing(unsigned samples) : values(samples), size(samples) {}
    void append(int e) {
        values[count] = e;
        if (++count >= size) count = 0;
    }
    void reset() { count = 0; }
};
