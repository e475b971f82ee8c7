// SPDX-License-Identifier: MIT
// The integer builtins against MiniZinc's own values (its evaluator and its library's
// definitions) on negative, zero and extreme arguments; then each builtin as the reader
// records it, every point of a small grid checked against the same definition.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <sstream>
#include <string>

#include "compiler/fd_eval.h"
#include "flatzinc/fzn_arithmetic.h"
#include "flatzinc/fzn_model.h"

namespace {

constexpr long long MAX = LLONG_MAX;
constexpr long long MIN = LLONG_MIN;
const std::optional<long long> UNDEFINED;

using Binary = std::optional<long long> (*)(long long, long long);

struct Expected {
    const char* op;
    Binary f;
    long long x, y;
    std::optional<long long> z;
};

// From `minizinc` evaluating `x div y`, `x mod y`, `pow(x, y)` on parameters, except pow
// with a negative exponent and a base of -1: there the evaluator says 0 where the library's
// definition of int_pow (1 div pow(x, -y)) and its own `div` give -1 and 1; the definition is
// what a model's constraint means, and is followed.
const Expected TABLE[] = {
    {"div", fzn_div, -7, -3, 2},
    {"div", fzn_div, -7, 2, -3},
    {"div", fzn_div, 7, -2, -3},
    {"div", fzn_div, -1, 2, 0},
    {"div", fzn_div, 1, -3, 0},
    {"div", fzn_div, 0, -1, 0},
    {"div", fzn_div, -MAX, -1, MAX},
    {"div", fzn_div, MAX, -2, -4611686018427387903},
    {"div", fzn_div, -MAX, 3, -3074457345618258602},
    {"div", fzn_div, 5, 0, UNDEFINED},
    {"div", fzn_div, 0, 0, UNDEFINED},
    {"div", fzn_div, MIN, -1, UNDEFINED}, // 2^63 is no 64-bit value
    {"mod", fzn_mod, -7, -3, -1},
    {"mod", fzn_mod, -7, 2, -1},
    {"mod", fzn_mod, 7, -2, 1},
    {"mod", fzn_mod, 7, -3, 1},
    {"mod", fzn_mod, -1, 3, -1},
    {"mod", fzn_mod, 0, -2, 0},
    {"mod", fzn_mod, -MAX, 2, -1},
    {"mod", fzn_mod, MAX, -3, 1},
    {"mod", fzn_mod, MIN, -1, 0},
    {"mod", fzn_mod, 3, 0, UNDEFINED},
    {"pow", fzn_pow, 2, 3, 8},
    {"pow", fzn_pow, -2, 3, -8},
    {"pow", fzn_pow, -2, 2, 4},
    {"pow", fzn_pow, 0, 0, 1},
    {"pow", fzn_pow, 0, 2, 0},
    {"pow", fzn_pow, -2, 0, 1},
    {"pow", fzn_pow, 2, -1, 0},
    {"pow", fzn_pow, 2, -3, 0},
    {"pow", fzn_pow, -2, -1, 0},
    {"pow", fzn_pow, 3, -2, 0},
    {"pow", fzn_pow, 1, -1, 1},
    {"pow", fzn_pow, 1, -3, 1},
    {"pow", fzn_pow, -1, -1, -1}, // 1 div pow(-1, 1)
    {"pow", fzn_pow, -1, -2, 1},  // 1 div pow(-1, 2)
    {"pow", fzn_pow, 0, -1, UNDEFINED},
    {"pow", fzn_pow, 2, 62, 4611686018427387904},
    {"pow", fzn_pow, -2, 63, MIN},
    {"pow", fzn_pow, 2, 63, UNDEFINED}, // beyond 64 bits: no value holds
    {"pow", fzn_pow, 3, 1LL << 40, UNDEFINED},
    {"pow", fzn_pow, 1, 1LL << 40, 1}, // at once, not 2^40 steps
    {"pow", fzn_pow, -1, (1LL << 40) + 1, -1},
    {"pow", fzn_pow, 0, MAX, 0},
    {"pow", fzn_pow, -1, MIN, 1},
    {"times", fzn_times, -3, 4, -12},
    {"times", fzn_times, MAX, -1, -MAX},
    {"times", fzn_times, MIN, -1, UNDEFINED},
    {"times", fzn_times, 1LL << 32, 1LL << 31, UNDEFINED},
};

TEST(BuiltinMeaning, AgreesWithMiniZinc) {
    for (const Expected& e : TABLE) {
        SCOPED_TRACE(std::string(e.op) + "(" + std::to_string(e.x) + ", " + std::to_string(e.y) +
                     ")");
        EXPECT_EQ(e.f(e.x, e.y), e.z);
    }
    EXPECT_EQ(fzn_abs(-7), 7);
    EXPECT_EQ(fzn_abs(0), 0);
    EXPECT_EQ(fzn_abs(-MAX), MAX);
    EXPECT_EQ(fzn_abs(MIN), UNDEFINED);
}

// The model's constraint holds exactly where the definition gives z.
struct RecordedCase {
    const char* builtin;
    Binary f; // nullptr: int_abs (one argument)
};

TEST(BuiltinMeaning, RecordedConstraintsFollowTheDefinition) {
    const RecordedCase cases[] = {
        {"int_div", fzn_div},
        {"int_mod", fzn_mod},
        {"int_pow", fzn_pow},
        {"int_times", fzn_times},
        {"int_min",
         [](long long x, long long y) -> std::optional<long long> { return std::min(x, y); }},
        {"int_max",
         [](long long x, long long y) -> std::optional<long long> { return std::max(x, y); }},
        {"int_abs", nullptr},
    };
    for (const RecordedCase& c : cases) {
        SCOPED_TRACE(c.builtin);
        const bool unary = c.f == nullptr;
        const std::string text =
            std::string("var -4..4: x;\nvar -4..4: y;\nvar -300..300: z;\nconstraint ") +
            c.builtin + (unary ? "(x,z);\n" : "(x,y,z);\n") + "solve satisfy;\n";
        std::istringstream in(text);
        FznFile file;
        FlatZincModel model;
        std::string error;
        ASSERT_TRUE(parse_fzn(in, "grid.fzn", file, error) &&
                    build_flatzinc(file, "grid.fzn", model, error))
            << error;
        ASSERT_EQ(model.model.vars().size(), 3u);
        for (long long x = -4; x <= 4; ++x)
            for (long long y = -4; y <= 4; ++y)
                for (long long z = -300; z <= 300; ++z) {
                    const std::optional<long long> defined = unary ? fzn_abs(x) : c.f(x, y);
                    const bool holds = defined && *defined == z;
                    const bool recorded = first_broken(model.model, {x, y, z}) < 0;
                    if (holds != recorded)
                        ADD_FAILURE() << "x=" << x << " y=" << y << " z=" << z << ": recorded "
                                      << recorded << ", defined " << holds;
                }
    }
}

} // namespace
