/*
 * Predicts the byte count and record counts of a generation by arithmetic on its parameters,
 * without generating anything. estimate_work adds a part for the header, domains and footer to one
 * for each included kind, using mean digit counts for the variable and value numbers. The refusals
 * compare that total with a limit and return a text, empty when the file fits. Totals are doubles
 * because the combinations grow as 2^n, which soon passes any 64-bit integer.
 */
#include "generator/work_estimate.h"

#include <cmath>
#include <cstdio>

#include "support/output_file.h"

namespace {

double digits(long long n) {
    double count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// Total digits of the numbers 0 .. n - 1.
double digits_below(long long n) {
    double total = 0;
    // Each pass takes one block of numbers of equal length: for n = 12, ten of one digit and two
    // of two digits give 14.
    for (long long low = 0, high = 10; low < n; low = high, high *= 10)
        total += static_cast<double>((n < high ? n : high) - low) * digits(low);
    return total;
}

double mean_digits_below(long long n) {
    return n > 0 ? digits_below(n) / n : 1;
}

} // namespace

double illegal_combinations(int n) {
    if (n < 3) return 0;
    return std::ldexp(1.0, n) - 1 - n - n * (n - 1.0) / 2;
}

WorkEstimate estimate_work(const GeneratorParameters& p) {
    WorkEstimate e;
    const double n = p.variables;
    const double d = p.values;
    const double variable_digits = mean_digits_below(p.variables);
    const double value_digits = mean_digits_below(p.values);

    // Header: counts, domains, reserved numbers, blank lines; footer "9999\n".
    e.bytes = digits(p.variables) + digits(p.values) + 3;
    e.bytes += n * (digits(p.values) + 2 + digits_below(p.values) + d) + 1;
    e.bytes += 2 * n + 1 + n * (2 * d + 1) + 1 + 5;

    if (p.include_binary) {
        double pairs = (n - 1) * n / 2;
        float wanted = static_cast<float>(pairs) * static_cast<float>(p.binary_density_fraction());
        // Halves round up, so 45 pairs at 50 per cent give 22.5 and then 23 records. The product
        // is in single precision, which can settle a near half differently from double.
        e.binary_records = std::floor(wanted + 0.5);
        e.bytes += e.binary_records * (2 * variable_digits + 2 + d * (2 * d + 1));
    }
    if (p.include_illegal) {
        e.combinations = illegal_combinations(p.variables);
        // Records of k labels come from the C(n, k) combinations of size k.
        double share = p.illegal_density_fraction() * p.illegal_tightness;
        double combinations_of_size = n * (n - 1) * (n - 2) / 6;
        for (int k = 3; k <= p.variables; ++k) {
            double records = combinations_of_size * share;
            e.illegal_records += records;
            e.bytes += records * (6 + digits(k) + k * (variable_digits + value_digits + 2));
            // Steps from C(n, k) to C(n, k + 1) without factorials: for n = 5 the sizes 3, 4 and 5
            // give 10, 5 and 1, together the 16 of illegal_combinations.
            combinations_of_size = combinations_of_size * (n - k) / (k + 1);
        }
    }
    auto cardinality_bytes = [&](int count, int arity, int tightness) {
        return count * (13 + 2 * digits(arity) + digits(tightness) +
                        arity * (variable_digits + value_digits + 2));
    };
    if (p.include_atmost)
        e.bytes += cardinality_bytes(p.atmost_count, p.atmost_arity, p.atmost_tightness);
    if (p.include_atleast)
        e.bytes += cardinality_bytes(p.atleast_count, p.atleast_arity, p.atleast_tightness);
    return e;
}

std::string size_text(double bytes) {
    char text[64];
    // From 1e21 on the number would reach 1000 EB, past the last unit below.
    if (bytes >= 1e21) {
        std::snprintf(text, sizeof text, "%.1e bytes", bytes);
        return text;
    }
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    int unit = 0;
    while (bytes >= 1000 && unit < 6) {
        bytes /= 1000;
        ++unit;
    }
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

std::string size_refusal(const GeneratorParameters& p, std::uint64_t limit,
                         const std::string& limit_name) {
    const double estimate = estimate_work(p).bytes;
    if (estimate <= static_cast<double>(limit)) return "";
    char exact[48] = "";
    if (estimate < 1e21) std::snprintf(exact, sizeof exact, " (%.0f bytes)", estimate);
    // MkprobApp::generate_CSP splits this text at ", more than " and capitalises its first letter,
    // so a new wording must be matched there.
    return "the file would be about " + size_text(estimate) + exact + ", more than " + limit_name;
}

std::string free_space_refusal(const GeneratorParameters& p) {
    std::uint64_t free_bytes = 0;
    if (!free_space_for(p.filename, free_bytes)) return "";
    return size_refusal(p, free_bytes,
                        "the free space on the file system of " + p.filename + " (" +
                            size_text(static_cast<double>(free_bytes)) + ")");
}
