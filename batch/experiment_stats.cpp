/*
 * Groups run records by file and model and sums up each group as a line of text. summarise
 * collects the cycles and seconds of a group in lists, quantile sorts them and reads off the
 * quartiles, and summary_line prints the result. An unsolved run enters its lists as infinity, and
 * that value, or NaN for a group without finished runs, is carried through to the text as "inf" or
 * "-".
 */
#include "batch/experiment_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double UNSOLVED = std::numeric_limits<double>::infinity();

Quartiles quartiles(std::vector<double> values) {
    Quartiles q;
    q.q1 = quantile(values, 0.25);
    q.median = quantile(values, 0.5);
    q.q3 = quantile(values, 0.75);
    return q;
}

std::string number(double v, const char* format) {
    if (std::isinf(v)) return "inf";
    if (std::isnan(v)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

} // namespace

double quantile(std::vector<double>& values, double p) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    // A place between the sorted values: for 10, 20, 30, 40 and p 0.25 it is 0.75, so the result
    // is 10 + 0.75 * 10 = 17.5.
    const double at = p * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(at));
    const double part = at - static_cast<double>(below);
    // An exact hit returns its value whatever comes after it, so 10, 20, inf has the median 20.
    if (part == 0 || below + 1 >= values.size()) return values[below];
    const double lo = values[below], hi = values[below + 1];
    // Two infinite neighbours would give inf - inf, which is NaN and would be printed as "-".
    if (std::isinf(lo) || std::isinf(hi)) return UNSOLVED;
    return lo + part * (hi - lo);
}

std::vector<RunSummary> summarise(const std::vector<RunRecord>& runs) {
    std::vector<RunSummary> out;
    // Both lists share the index k with out, so a new group must be added to all three together.
    std::vector<std::vector<double>> cycles, seconds;
    for (const RunRecord& r : runs) {
        std::size_t k = 0;
        while (k < out.size() && !(out[k].file == r.file && out[k].model == r.model))
            ++k;
        if (k == out.size()) {
            out.push_back(RunSummary{r.file, r.model, 0, 0, {}, {}, 0, 0});
            cycles.emplace_back();
            seconds.emplace_back();
        }
        if (cut_short(r)) {
            // A crashed run counts as crashed even if it is also marked as time-limited.
            ++(r.crashed ? out[k].crashed : out[k].time_limited);
            continue;
        }
        ++out[k].runs;
        out[k].solved += r.solved ? 1 : 0;
        cycles[k].push_back(r.solved ? static_cast<double>(cycles_in_all(r)) : UNSOLVED);
        seconds[k].push_back(r.solved ? r.seconds : UNSOLVED);
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k].cycles = quartiles(cycles[k]);
        out[k].seconds = quartiles(seconds[k]);
    }
    return out;
}

std::string summary_line(const RunSummary& s) {
    const double share = s.runs ? static_cast<double>(s.solved) / static_cast<double>(s.runs)
                                : std::numeric_limits<double>::quiet_NaN();
    std::string apart;
    if (s.time_limited) apart += " time_limited=" + std::to_string(s.time_limited);
    if (s.crashed) apart += " crashed=" + std::to_string(s.crashed);
    return "summary file=" + s.file + " model=" + model_name(s.model) +
           " runs=" + std::to_string(s.runs) + " solved=" + number(share, "%.2f") +
           " cycles_q1=" + number(s.cycles.q1, "%.1f") +
           " cycles_median=" + number(s.cycles.median, "%.1f") +
           " cycles_q3=" + number(s.cycles.q3, "%.1f") +
           " seconds_q1=" + number(s.seconds.q1, "%.4f") +
           " seconds_median=" + number(s.seconds.median, "%.4f") +
           " seconds_q3=" + number(s.seconds.q3, "%.4f") + apart;
}
