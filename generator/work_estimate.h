// What a generation will cost, known before it starts, so that a long run can be announced.
#pragma once

#include "generator/parameters.h"

struct WorkEstimate {
    double combinations = 0; // combinations of three or more variables the illegal generator visits
    double illegal_records = 0; // expected illegal records
    double binary_records = 0;  // binary records (exact)
    double bytes = 0;           // rough size of the file
};

// Combinations of 3 or more out of n variables: 2^n - 1 - n - n(n-1)/2 (0 below 3).
double illegal_combinations(int n);

// Estimate for the kinds that are included; the parameters are assumed to pass the checks.
WorkEstimate estimate_work(const GeneratorParameters& p);
