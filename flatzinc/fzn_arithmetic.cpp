// SPDX-License-Identifier: MIT
#include "flatzinc/fzn_arithmetic.h"

#include <climits>

std::optional<long long> fzn_div(long long x, long long y) {
    if (y == 0 || (x == LLONG_MIN && y == -1)) return std::nullopt;
    return x / y; // C++ rounds towards zero, as MiniZinc does
}

std::optional<long long> fzn_mod(long long x, long long y) {
    if (y == 0) return std::nullopt;
    if (y == -1) return 0; // also for LLONG_MIN, where x % -1 would trap
    return x % y;
}

std::optional<long long> fzn_pow(long long x, long long y) {
    if (y < 0) {
        if (x == 0) return std::nullopt;
        if (x == 1) return 1;
        if (x == -1) return y % 2 == 0 ? 1 : -1; // the parity of y is that of -y
        return 0;                                // 1 div (a power of more than 1 in size)
    }
    // by squaring: an exponent of 2^40 takes 40 steps. A square that overflows is a factor
    // of the result still to come (a higher bit of the exponent is set), so the result
    // overflows too.
    long long result = 1, base = x;
    for (long long e = y; e > 0; e >>= 1) {
        if ((e & 1) && __builtin_mul_overflow(result, base, &result)) return std::nullopt;
        if (e > 1 && __builtin_mul_overflow(base, base, &base)) return std::nullopt;
    }
    return result;
}

std::optional<long long> fzn_abs(long long x) {
    if (x == LLONG_MIN) return std::nullopt;
    return x < 0 ? -x : x;
}

std::optional<long long> fzn_times(long long x, long long y) {
    long long p;
    if (__builtin_mul_overflow(x, y, &p)) return std::nullopt;
    return p;
}
