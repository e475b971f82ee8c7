#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "batch/experiment.h"

// Statistics of many runs: the run-time distribution summed up per file and model.

// First quartile, median and third quartile. An unsolved run counts as infinitely long, so
// a quartile that falls among the unsolved runs is infinite.
struct Quartiles {
    double q1 = 0;     // 25 %
    double median = 0; // 50 %
    double q3 = 0;     // 75 %
};

struct RunSummary {
    std::string file;             // the CSP file
    Model model = Model::Stable;  // the learning model
    std::size_t runs = 0;         // runs made to their end (those counted below)
    std::size_t solved = 0;       // runs that found a solution
    Quartiles cycles;             // of the cycles to a solution (restarts included)
    Quartiles seconds;            // of the seconds to a solution
    std::size_t time_limited = 0; // runs cut by the time limit: counted apart
    std::size_t crashed = 0;      // runs lost with their worker: counted apart
};

// The p-quantile (0 to 1) of values, interpolated linearly between neighbours in sorted
// order; infinite where the interpolation touches an infinite value. values is sorted here.
double quantile(std::vector<double>& values, double p);

// One summary per file and model, in the order they first appear in runs. Runs cut short
// (cut_short) say nothing of the run time: they are counted apart, not as unsolved runs.
std::vector<RunSummary> summarise(const std::vector<RunRecord>& runs);

// "summary file=F model=M runs=50 solved=0.96 cycles_q1=... seconds_q3=...", without newline;
// " time_limited=N" and " crashed=N" follow when there were such runs, and the share and
// quartiles are "-" when no run went to its end.
std::string summary_line(const RunSummary& s);
