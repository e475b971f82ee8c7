// SPDX-License-Identifier: MIT
#pragma once
#include <optional>

// The integer builtins of FlatZinc with the meaning MiniZinc gives them, on every argument:
// the value z that makes `int_div(x, y, z)` (and the others) hold, or none where no z does.
// MiniZinc guards the undefined cases in the models it writes (y != 0 before a division,
// x != 0 before a negative power); a value that 64 bits cannot hold is no solution either.

// x div y, rounded towards zero; none for y = 0.
std::optional<long long> fzn_div(long long x, long long y);
// x mod y, with the sign of x (x = y * (x div y) + x mod y); none for y = 0.
std::optional<long long> fzn_mod(long long x, long long y);
// x to the power y; for y < 0, 1 div pow(x, -y): 1 for x = 1, +-1 for x = -1, 0 for any
// other x but 0, for which it is undefined. pow(0, 0) = 1.
std::optional<long long> fzn_pow(long long x, long long y);
// |x|
std::optional<long long> fzn_abs(long long x);
// x * y
std::optional<long long> fzn_times(long long x, long long y);
