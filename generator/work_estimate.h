// What a generation will cost, known before it starts, so that a long run can be announced.
#pragma once

#include <cstdint>
#include <string>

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

// "2.4 GB"; beyond exabytes "3.9e+46 bytes", so that any estimate reads at a glance.
std::string size_text(double bytes);

// The refusal of a generation estimated larger than `limit` bytes, before its first byte:
// "the file would be about <size> (<n> bytes), more than <limit>", where `limit_name` says
// what the limit is and how large; empty when the estimate fits.
std::string size_refusal(const GeneratorParameters& p, std::uint64_t limit,
                         const std::string& limit_name);

// The same against the free space of the file system the file goes to; empty when it fits,
// or when there is no file system to ask (a device or a pipe).
std::string free_space_refusal(const GeneratorParameters& p);
