// The parameter checks: every message, their order, and the boundaries between them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "generator/checks.h"

namespace {

// Checks which message check_parameters returns for a set of generator parameters, or that it
// returns none. The expected texts are spelled out as constants, and a table pairs a small change
// to the default parameters with the text it must produce. The parameterized test builds fresh
// parameters per case, applies the change and compares the result as text. The arity and tightness
// bounds hold even for kinds that are switched off, while the density, count and zero checks look
// only at kinds that are on. Several cases break more than one rule on purpose, to pin down the
// order of the checks.
const char* const atmost_variables =
    "Arity of Atmost constraints must be less than the Number of Variables";
const char* const atmost_values =
    "Arity of Atmost constraints must be less than the Number of Values";
const char* const atmost_tightness = "Tightness of Atmost constraints must be less than the Arity";
const char* const atleast_variables =
    "Arity of Atleast constraints must be less than the Number of Variables";
const char* const atleast_values =
    "Arity of Atleast constraints must be less than the Number of Values";
const char* const atleast_tightness =
    "Tightness of Atleast constraints must be less than the Arity";
const char* const too_many = "Too many variables";
const char* const no_kinds = "No constraint types specified";
const char* const binary_invalid = "Specification of binary constraints is invalid";
const char* const illegal_invalid = "Specification of illegal constraints is invalid";
const char* const atmost_invalid = "Specification of atmost constraints is invalid";
const char* const atleast_invalid = "Specification of atleast constraints is invalid";

struct CheckCase {
    const char* name;
    std::function<void(GeneratorParameters&)> change; // applied to the window's start values
    const char* expected;                             // nullptr: passes every check
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter in failure reports, which would otherwise show raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives a valid binary section. Cases that spoil one of these fields must call it first, since it
// overwrites both numbers.
void binary_on(GeneratorParameters& p) {
    p.include_binary = true;
    p.binary_density = 40;
    p.binary_tightness = 50;
}

const CheckCase edge_cases[] = {
    // One message each
    {"AtMostArityAboveVariables",
     [](auto& p) {
         // 20 values keep the arity of 11 clear of the values bound, so that just the bound of 10
         // variables is broken.
         p.values = 20;
         p.atmost_arity = 11;
     },
     atmost_variables},
    {"AtMostArityAboveValuesWithAtMostOff", [](auto& p) { p.atmost_arity = 6; }, atmost_values},
    {"AtMostTightnessAboveArity",
     [](auto& p) {
         // Arity 3 is within both bounds (10 variables, 5 values), which leaves tightness 4 > 3 as
         // the one broken rule.
         p.atmost_arity = 3;
         p.atmost_tightness = 4;
     },
     atmost_tightness},
    {"AtLeastArityEqualsVariables",
     [](auto& p) {
         // At-least arities must be strictly smaller, so 10 against 10 fails here although the
         // same equality passes for at-most. The values bound is broken too, but the variables are
         // checked first.
         p.values = 10;
         p.atleast_arity = 10;
     },
     atleast_variables},
    {"AtLeastArityEqualsValues", [](auto& p) { p.atleast_arity = 5; }, atleast_values},
    {"AtLeastTightnessAboveArity",
     [](auto& p) {
         p.atleast_arity = 2;
         p.atleast_tightness = 3;
     },
     atleast_tightness},
    {"TwoHundredVariables", [](auto& p) { p.variables = 200; }, too_many},
    {"AllIncludeOff", [](auto&) {}, no_kinds},
    {"BinaryDensity40Tightness0",
     [](auto& p) {
         binary_on(p);
         p.binary_tightness = 0;
     },
     binary_invalid},
    {"BinaryDensity0",
     [](auto& p) {
         binary_on(p);
         p.binary_density = 0;
     },
     binary_invalid},
    {"IllegalDensity0",
     [](auto& p) {
         // The density stays at its default 0; a tightness of 1 alone does not make the section
         // valid.
         p.include_illegal = true;
         p.illegal_tightness = 1;
     },
     illegal_invalid},
    {"IllegalTightness0",
     [](auto& p) {
         p.include_illegal = true;
         p.illegal_density = 10;
     },
     illegal_invalid},
    {"AtMostCount0",
     [](auto& p) {
         p.include_atmost = true;
         p.atmost_arity = 2;
         p.atmost_tightness = 1;
     },
     atmost_invalid},
    {"AtMostTightness0",
     [](auto& p) {
         p.include_atmost = true;
         p.atmost_count = 3;
         p.atmost_arity = 2;
     },
     atmost_invalid},
    {"AtMostArity0",
     [](auto& p) {
         // The tightness has to stay 0 as well: any positive tightness would exceed arity 0 and be
         // caught earlier by the tightness check.
         p.include_atmost = true;
         p.atmost_count = 3;
     },
     atmost_invalid},
    {"AtLeastCount0",
     [](auto& p) {
         p.include_atleast = true;
         p.atleast_arity = 2;
         p.atleast_tightness = 1;
     },
     atleast_invalid},
    {"AtLeastTightness0",
     [](auto& p) {
         p.include_atleast = true;
         p.atleast_count = 3;
         p.atleast_arity = 2;
     },
     atleast_invalid},
    {"AtLeastArity0",
     [](auto& p) {
         p.include_atleast = true;
         p.atleast_count = 3;
     },
     atleast_invalid},

    // Boundaries that pass
    {"AtMostArityEqualsVariablesAndValues",
     [](auto& p) {
         // Both bounds are met with equality, 10 of 10, which at-most allows.
         p.values = 10;
         p.include_atmost = true;
         p.atmost_count = 1;
         p.atmost_arity = 10;
         p.atmost_tightness = 1;
     },
     nullptr},
    {"TightnessEqualsArity",
     [](auto& p) {
         // Tightness may equal the arity for both kinds. The at-least arity of 4 is also the
         // largest that passes with 5 values.
         p.include_atmost = true;
         p.atmost_count = 1;
         p.atmost_arity = 3;
         p.atmost_tightness = 3;
         p.include_atleast = true;
         p.atleast_count = 1;
         p.atleast_arity = 4;
         p.atleast_tightness = 4;
     },
     nullptr},
    {"OneHundredNinetyNineVariables",
     [](auto& p) {
         // 199 is the last count that passes; 200 already gives the message for too many
         // variables.
         p.variables = 199;
         binary_on(p);
     },
     nullptr},
    {"EveryKind",
     [](auto& p) {
         // Apart from the binary section, the numbers are 1, the smallest that count as specified.
         binary_on(p);
         p.include_illegal = true;
         p.illegal_density = 1;
         p.illegal_tightness = 1;
         p.include_atmost = true;
         p.atmost_count = 1;
         p.atmost_arity = 1;
         p.atmost_tightness = 1;
         p.include_atleast = true;
         p.atleast_count = 1;
         p.atleast_arity = 1;
         p.atleast_tightness = 1;
     },
     nullptr},

    // Order: the first failing check wins
    {"AtMostArityAboveBothNamesVariables", [](auto& p) { p.atmost_arity = 11; }, atmost_variables},
    {"AtLeastArity10FailsWhateverTheIncludeBoxes",
     [](auto& p) {
         // At-most arity 10 passes with 10 variables and 10 values, so the checks go on to the
         // at-least arity, where 10 < 10 fails. Neither cardinality kind is switched on, and the
         // valid binary section does not help.
         p.values = 10;
         p.atmost_arity = 10;
         p.atleast_arity = 10;
         binary_on(p);
     },
     atleast_variables},
    {"ArityChecksComeBeforeTooManyVariables",
     [](auto& p) {
         // Two rules are broken: 300 variables, and at-most tightness 1 above arity 0. The
         // tightness message must win.
         p.variables = 300;
         p.atmost_tightness = 1;
     },
     atmost_tightness},
    {"NoValuesFailsTheAtLeastArity",
     [](auto& p) {
         // The untouched at-least arity of 0 is not less than 0 values, so the check fails even
         // with at-least off. At-most lets 0 against 0 pass, which is why its message does not
         // come first.
         p.values = 0;
         binary_on(p);
     },
     atleast_values},
    {"NoVariablesFailsTheAtLeastArity",
     [](auto& p) {
         p.variables = 0;
         binary_on(p);
     },
     atleast_variables},
    {"TooManyVariablesBeforeNoKinds", [](auto& p) { p.variables = 200; }, too_many},
    {"BinaryBeforeIllegal",
     [](auto& p) {
         // Both sections are on with zero numbers, so either would fail alone; the message shows
         // which is looked at first.
         p.include_binary = true;
         p.include_illegal = true;
     },
     binary_invalid},
    {"IllegalBeforeAtMost",
     [](auto& p) {
         p.include_illegal = true;
         p.include_atmost = true;
         p.include_atleast = true;
     },
     illegal_invalid},
    {"AtMostBeforeAtLeast",
     [](auto& p) {
         p.include_atmost = true;
         p.include_atleast = true;
     },
     atmost_invalid},
    {"KindsOffAreNotChecked",
     [](auto& p) {
         // The binary, illegal and at-most numbers are still 0, which would be invalid if those
         // kinds were on.
         p.include_atleast = true;
         p.atleast_count = 2;
         p.atleast_arity = 3;
         p.atleast_tightness = 1;
     },
     nullptr},
};

class EdgeCases : public testing::TestWithParam<CheckCase> {};

TEST_P(EdgeCases, FirstFailingCheckGivesItsMessage) {
    // A new object per case keeps one case's changes from leaking into the next.
    GeneratorParameters p; // 10 variables, 5 values, the rest 0, every box off
    GetParam().change(p);
    const char* message = check_parameters(p);
    const char* expected = GetParam().expected;
    if (expected == nullptr) {
        // The message is streamed only when the comparison fails, and then it is not null.
        EXPECT_EQ(message, nullptr) << message;
    } else {
        ASSERT_NE(message, nullptr) << "expected: " << expected;
        EXPECT_STREQ(message, expected);
    }
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Checks, EdgeCases, testing::ValuesIn(edge_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
