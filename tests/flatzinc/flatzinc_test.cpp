// SPDX-License-Identifier: MIT
// FlatZinc read, compiled and solved as fzn-vorix does it: one small model per builtin and
// global, its first solution checked against the constraint; and the texts the reader
// refuses, by line and reason.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "flatzinc/fzn_model.h"
#include "tools/fzn_vorix_search.h"

namespace {

// The values of a printed solution: scalars by name, arrays as name[i].
using Values = std::map<std::string, long long>;

// Booleans become 1 and 0, so that a case's condition can add and compare them like integers.
// Other text must begin with a number, or std::stoll throws and the test fails.
long long literal(const std::string& t) {
    if (t == "true") return 1;
    if (t == "false") return 0;
    return std::stoll(t);
}

// Turns printed lines of the form name = value; into a map. Array items are numbered from 1 in
// printed order, whatever index sets the text declares: m = array2d(1..2, 0..1, [1, 2, 3, 1]);
// gives m[1] = 1, m[2] = 2, m[3] = 3 and m[4] = 1.
Values read_solution(const std::string& text) {
    Values values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find(" = ");
        // Passes over lines that carry no value, such as the dashes after a solution.
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq);
        std::string rest = line.substr(eq + 3);
        const std::size_t open = rest.find('[');
        if (open == std::string::npos) {
            values[name] = literal(rest.substr(0, rest.find(';')));
            continue;
        }
        // Takes what stands between the brackets: array1d(1..2, [false, true]) leaves "false,
        // true". An empty list yields no item, so the loop adds nothing.
        std::istringstream items(rest.substr(open + 1, rest.find(']') - open - 1));
        std::string item;
        // Splitting at commas leaves a space before the later items; it is skipped before the text
        // is compared with true and false.
        for (int i = 1; std::getline(items, item, ','); ++i)
            values[name + "[" + std::to_string(i) + "]"] =
                literal(item.substr(item.find_first_not_of(' ')));
    }
    return values;
}

// Starts out as Error, so a text refused before any search returns with that end and the reader's
// message.
struct Outcome {
    SearchEnd end = SearchEnd::Error;
    std::string error;
    std::vector<std::string> solutions;
};

// Runs a text through the whole chain: parse_fzn fills the file, build_flatzinc makes the model
// from it, and the search runs on that model. Each step needs the one before, so the first failure
// returns early with its message in o.error. The expected messages of the refusal tests begin with
// the name case.fzn passed here.
Outcome solve(const std::string& text, unsigned long solutions = 1) {
    Outcome o;
    std::istringstream in(text);
    FznFile file;
    FlatZincModel model;
    if (!parse_fzn(in, "case.fzn", file, o.error) ||
        !build_flatzinc(file, "case.fzn", model, o.error))
        return o;
    SearchSettings settings;
    settings.solutions = solutions;
    FznSearch search(model, settings, [&](const std::string& solution, FdValue) {
        o.solutions.push_back(solution);
    });
    Deadline deadline = Deadline::in_seconds(10); // a case that cannot be solved fails, not hangs
    o.end = search.run(deadline, nullptr);
    // Only an Error end copies the search's message, so after any other end o.error stays empty
    // and a test can check it first.
    if (o.end == SearchEnd::Error) o.error = search.error();
    return o;
}

// One model and the condition its first solution must meet. The string in what names the test and
// also finds the model text in model_of() when fzn is null, so it must be unique and made of
// letters, digits and underscores only.
struct SolvedCase {
    const char* what;
    const char* fzn;
    // Takes a map that can be changed because operator[] adds a missing name with the value 0. A
    // variable left out of the output therefore reads as 0, so the names used in a condition must
    // be marked output_var in the model.
    std::function<bool(Values&)> holds;
};

const char* const ABC = "var bool: a :: output_var;\nvar bool: b :: output_var;\n"
                        "var bool: c :: output_var;\n";
const char* const XYZ = "var 0..3: x :: output_var;\nvar 0..3: y :: output_var;\n"
                        "var 0..3: z :: output_var;\n";

// Adds the closing solve item itself, so rest holds declarations and constraints only. A model
// with an objective has to be written out in full.
std::string with(const char* decls, const std::string& rest) {
    return std::string(decls) + rest + "\nsolve satisfy;\n";
}

// Built inside the function on first use, since the suite below asks for the list while static
// objects are still being set up. The conditions restate the constraints in plain C++. For int_div
// and int_mod this works because C++ also cuts toward zero: -5 % 3 is -2, so a remainder of 2
// needs a positive x, such as 5 with y = 3 or -3. Their test of y against 0 must come first, as
// dividing by zero is undefined.
const std::vector<SolvedCase>& solved_cases() {
    static const std::vector<SolvedCase> cases = {
        {"int_lin_eq",
         "var 0..6: x :: output_var;\nvar 0..6: y :: output_var;\n"
         "constraint int_lin_eq([2,3],[x,y],12);\nsolve satisfy;\n",
         [](Values& v) { return 2 * v["x"] + 3 * v["y"] == 12; }},
        {"int_lin_le", nullptr, [](Values& v) { return v["x"] + v["y"] + v["z"] <= 1; }},
        {"int_lin_ne", nullptr, [](Values& v) { return v["x"] - v["y"] != 0; }},
        {"int_lin_eq_reif", nullptr, [](Values& v) { return v["a"] == (v["x"] + v["y"] == 4); }},
        {"int_lin_le_imp", nullptr, [](Values& v) { return v["x"] + v["y"] <= 1; }},
        {"int_lin_ne_reif", nullptr, [](Values& v) { return v["a"] == (v["x"] != v["y"]); }},
        {"int_eq", nullptr, [](Values& v) { return v["x"] == v["y"]; }},
        {"int_ne", nullptr, [](Values& v) { return v["x"] != v["y"]; }},
        {"int_lt", nullptr, [](Values& v) { return v["x"] < v["y"]; }},
        {"int_le", nullptr, [](Values& v) { return v["x"] <= v["y"]; }},
        {"int_le_reif", nullptr, [](Values& v) { return v["a"] == (v["x"] <= v["y"]); }},
        {"int_eq_reif", nullptr, [](Values& v) { return v["a"] == (v["x"] == v["y"]); }},
        {"int_ne_imp", nullptr, [](Values& v) { return v["x"] != v["y"]; }},
        {"int_plus", nullptr, [](Values& v) { return v["x"] + v["y"] == 5; }},
        {"int_times", nullptr, [](Values& v) { return v["x"] * v["y"] == 6; }},
        {"int_div", nullptr, [](Values& v) { return v["y"] != 0 && v["x"] / v["y"] == -1; }},
        {"int_mod", nullptr, [](Values& v) { return v["y"] != 0 && v["x"] % v["y"] == 2; }},
        {"int_abs", nullptr, [](Values& v) { return v["x"] == -3 || v["x"] == 3; }},
        {"int_pow", nullptr, [](Values& v) { return v["z"] == 0; }}, // 1 div pow(2, 1)
        {"int_pow_of_minus_one", nullptr, [](Values& v) { return v["z"] == -1; }},
        {"int_pow_div_mod_implied_bounds", nullptr,
         [](Values& v) { return v["x"] == -3 && v["y"] == 3 && v["q"] == -1 && v["r"] == -1; }},
        {"a_single_extreme_value", nullptr,
         [](Values& v) { return v["x"] == 9223372036854775807LL; }},
        {"int_min", nullptr, [](Values& v) { return std::min(v["x"], v["y"]) == 2; }},
        {"int_max", nullptr, [](Values& v) { return std::max(v["x"], v["y"]) == 1; }},
        {"bool2int", nullptr, [](Values& v) { return v["a"] == 1 && v["x"] == 1; }},
        {"bool_eq", nullptr, [](Values& v) { return v["a"] == v["b"] && v["a"] == 1; }},
        {"bool_not", nullptr, [](Values& v) { return v["a"] == 0 && v["b"] == 1; }},
        {"bool_xor", nullptr, [](Values& v) { return v["a"] != v["b"]; }},
        {"bool_and", nullptr, [](Values& v) { return v["a"] && v["b"]; }},
        {"bool_or", nullptr, [](Values& v) { return !v["a"] && !v["b"]; }},
        {"bool_le", nullptr, [](Values& v) { return v["b"] == 1; }},
        {"bool_lt", nullptr, [](Values& v) { return v["a"] == 0 && v["b"] == 1; }},
        {"bool_eq_reif", nullptr, [](Values& v) { return v["c"] == (v["a"] == v["b"]); }},
        {"bool_clause", nullptr, [](Values& v) { return v["c"] == 0; }},
        {"array_bool_or", nullptr, [](Values& v) { return v["c"] == 1; }},
        {"array_bool_and", nullptr, [](Values& v) { return v["a"] && v["b"] && v["c"]; }},
        {"array_bool_xor", nullptr, [](Values& v) { return v["c"] == 1; }},
        {"array_int_element", nullptr, [](Values& v) { return v["x"] == 2; }},
        {"array_var_int_element", nullptr,
         [](Values& v) {
             // The constraint's index counts from 1 and the C++ array from 0. z is tested against
             // 1..2 before the access, because its domain 0..3 also holds values that would read
             // outside the two entries.
             const long long arr[] = {v["x"], v["y"]};
             return v["z"] >= 1 && v["z"] <= 2 && arr[v["z"] - 1] == 3;
         }},
        {"array_bool_element", nullptr, [](Values& v) { return v["x"] == 2; }},
        {"array_var_bool_element", nullptr,
         [](Values& v) {
             return v["x"] >= 1 && v["x"] <= 2 && (v["x"] == 1 ? v["a"] : v["b"]) == 1;
         }},
        {"vorix_array_var_int_element2d", nullptr,
         [](Values& v) {
             // The matrix lies row by row, two entries to a row, with both indices from 1. For r =
             // 2, c = 1 the place is (2 - 1) * 2 + 1 - 1 = 2, which is z; r = 2, c = 2 reaches the
             // constant 2 and can never give 3.
             const long long m[] = {v["x"], v["y"], v["z"], 2};
             return v["r"] >= 1 && v["r"] <= 2 && v["c"] >= 1 && v["c"] <= 2 &&
                    m[(v["r"] - 1) * 2 + v["c"] - 1] == 3;
         }},
        {"set_in", nullptr, [](Values& v) { return v["x"] == 0 || v["x"] == 2; }},
        {"set_in_reif", nullptr, [](Values& v) { return v["a"] == (v["x"] >= 1 && v["x"] <= 2); }},
        {"bool_lin_eq", nullptr, [](Values& v) { return v["a"] + 2 * v["b"] + 3 * v["c"] == 5; }},
        {"bool_lin_le", nullptr, [](Values& v) { return v["a"] + v["b"] + v["c"] <= 1; }},
        {"fzn_all_different_int", nullptr,
         [](Values& v) { return v["x"] != v["y"] && v["y"] != v["z"] && v["x"] != v["z"]; }},
        {"fzn_global_cardinality", nullptr,
         [](Values& v) { return (v["x"] == 1) + (v["y"] == 1) + (v["z"] == 1) == 2; }},
        {"fzn_global_cardinality_closed", nullptr,
         [](Values& v) {
             // The closed form allows no value outside the cover [1,2], unlike the plain one
             // above, where the third variable is free.
             for (const char* n : {"x", "y", "z"})
                 if (v[n] != 1 && v[n] != 2) return false;
             // With three variables that are all 1 or 2, exactly one 2 leaves two 1s, so this
             // count checks both entries of [2,1].
             return (v["x"] == 2) + (v["y"] == 2) + (v["z"] == 2) == 1;
         }},
        {"fzn_global_cardinality_low_up", nullptr,
         [](Values& v) { return (v["x"] == 3) + (v["y"] == 3) + (v["z"] == 3) == 2; }},
        {"fzn_global_cardinality_low_up_closed", nullptr,
         [](Values& v) {
             for (const char* n : {"x", "y", "z"})
                 if (v[n] != 0 && v[n] != 3) return false;
             // The bounds ask for one to three 0s and at most two 3s. As the variables are all 0
             // or 3 here, one 0 among the three already limits the 3s to two.
             return (v["x"] == 0) + (v["y"] == 0) + (v["z"] == 0) >= 1;
         }},
        {"fzn_among", nullptr,
         [](Values& v) { return (v["x"] <= 1) + (v["y"] <= 1) + (v["z"] <= 1) == 3; }},
        {"fzn_at_most_int", nullptr,
         [](Values& v) { return (v["x"] == 0) + (v["y"] == 0) + (v["z"] == 0) == 0; }},
        {"fzn_at_least_int", nullptr,
         [](Values& v) { return (v["x"] == 2) + (v["y"] == 2) + (v["z"] == 2) >= 3; }},
        {"fzn_exactly_int", nullptr,
         [](Values& v) { return (v["x"] == 1) + (v["y"] == 1) + (v["z"] == 1) == 2; }},
        {"vorix_count_eq", nullptr,
         [](Values& v) { return (v["x"] == 3) + (v["y"] == 3) == v["z"] && v["z"] == 2; }},
        {"vorix_count_le", nullptr,
         [](Values& v) { return (v["x"] == 0) + (v["y"] == 0) + (v["z"] == 0) <= 0; }},
        {"vorix_count_ge", nullptr,
         [](Values& v) { return (v["x"] == 1) + (v["y"] == 1) + (v["z"] == 1) >= 3; }},
        {"fzn_table_int", nullptr,
         [](Values& v) { return (v["x"] == 1 && v["y"] == 2) || (v["x"] == 3 && v["y"] == 0); }},
        {"fzn_table_bool", nullptr, [](Values& v) { return v["a"] == 1 && v["b"] == 0; }},
    };
    return cases;
}

// The model of each case that shares the declarations above.
std::string model_of(const SolvedCase& c) {
    // A text given in the case wins over the table, as int_lin_eq shows with its wider domains
    // 0..6.
    if (c.fzn) return c.fzn;
    // Some bodies fix other variables so that one outcome remains. In bool_clause, a or b or not c
    // must hold, and a and b are false, so c must be false. In array_bool_xor an odd number must
    // be true, and a and b are, so c must be too. In int_pow_div_mod_implied_bounds, z, q and r
    // have no bounds of their own: pow(x, y) = -27 leaves only x = -3, y = 3, and then -3 div 2 =
    // -1 and -3 mod 2 = -1.
    static const std::map<std::string, std::string> bodies = {
        {"int_lin_le", with(XYZ, "constraint int_lin_le([1,1,1],[x,y,z],1);")},
        {"int_lin_ne", with(XYZ, "constraint int_lin_ne([1,-1],[x,y],0);")},
        {"int_lin_eq_reif", with(XYZ, "var bool: a :: output_var;\n"
                                      "constraint int_lin_eq_reif([1,1],[x,y],4,a);")},
        {"int_lin_le_imp", with(XYZ, "constraint int_lin_le_imp([1,1],[x,y],1,true);")},
        {"int_lin_ne_reif", with(XYZ, "var bool: a :: output_var;\n"
                                      "constraint int_lin_ne_reif([1,-1],[x,y],0,a);")},
        {"int_eq", with(XYZ, "constraint int_eq(x,y);")},
        {"int_ne", with(XYZ, "constraint int_ne(x,y);")},
        {"int_lt", with(XYZ, "constraint int_lt(x,y);")},
        {"int_le", with(XYZ, "constraint int_le(x,y);")},
        {"int_le_reif", with(XYZ, "var bool: a :: output_var;\nconstraint int_le_reif(x,y,a);")},
        {"int_eq_reif", with(XYZ, "var bool: a :: output_var;\nconstraint int_eq_reif(x,y,a);")},
        {"int_ne_imp", with(XYZ, "constraint int_ne_imp(x,y,true);")},
        {"int_plus", with(XYZ, "constraint int_plus(x,y,5);")},
        {"int_times", with(XYZ, "constraint int_times(x,y,6);")},
        {"int_div", "var -3..3: x :: output_var;\nvar -3..3: y :: output_var;\n"
                    "constraint int_div(x,y,-1);\nsolve satisfy;\n"},
        {"int_mod", "var -5..5: x :: output_var;\nvar -3..3: y :: output_var;\n"
                    "constraint int_mod(x,y,2);\nsolve satisfy;\n"},
        {"int_abs", "var -3..3: x :: output_var;\nconstraint int_abs(x,3);\nsolve satisfy;\n"},
        {"int_pow", "var {2}: x;\nvar {-1}: y;\nvar -10..10: z :: output_var;\n"
                    "constraint int_pow(x,y,z);\nsolve satisfy;\n"},
        {"int_pow_of_minus_one", "var {-1}: x;\nvar -3..-3: y;\nvar -10..10: z :: output_var;\n"
                                 "constraint int_pow(x,y,z);\nsolve satisfy;\n"},
        {"int_pow_div_mod_implied_bounds",
         "var -3..3: x :: output_var;\nvar 0..3: y :: output_var;\nvar int: z;\n"
         "var int: q :: output_var;\nvar int: r :: output_var;\nconstraint int_pow(x,y,z);\n"
         "constraint int_eq(z,-27);\nconstraint int_div(x,2,q);\nconstraint int_mod(x,2,r);\n"
         "solve satisfy;\n"},
        {"a_single_extreme_value", "var {9223372036854775807}: x :: output_var;\nsolve satisfy;\n"},
        {"int_min", with(XYZ, "constraint int_min(x,y,2);")},
        {"int_max", with(XYZ, "constraint int_max(x,y,1);")},
        {"bool2int", with(ABC, "var 0..1: x :: output_var;\nconstraint bool2int(a,x);\n"
                               "constraint int_eq(x,1);")},
        {"bool_eq", with(ABC, "constraint bool_eq(a,b);\nconstraint bool_eq(b,true);")},
        {"bool_not", with(ABC, "constraint bool_not(a,b);\nconstraint bool_eq(a,false);")},
        {"bool_xor", with(ABC, "constraint bool_xor(a,b,true);")},
        {"bool_and", with(ABC, "constraint bool_and(a,b,true);")},
        {"bool_or", with(ABC, "constraint bool_or(a,b,false);")},
        {"bool_le", with(ABC, "constraint bool_le(a,b);\nconstraint bool_eq(a,true);")},
        {"bool_lt", with(ABC, "constraint bool_lt(a,b);")},
        {"bool_eq_reif", with(ABC, "constraint bool_eq_reif(a,b,c);")},
        {"bool_clause", with(ABC, "constraint bool_clause([a,b],[c]);\n"
                                  "constraint bool_eq(a,false);\nconstraint bool_eq(b,false);")},
        {"array_bool_or", with(ABC, "constraint array_bool_or([a,b,c],true);\n"
                                    "constraint bool_eq(a,false);\nconstraint bool_eq(b,false);")},
        {"array_bool_and", with(ABC, "constraint array_bool_and([a,b,c],true);")},
        {"array_bool_xor", with(ABC, "constraint array_bool_xor([a,b,c]);\n"
                                     "constraint bool_eq(a,true);\nconstraint bool_eq(b,true);")},
        {"array_int_element", with(XYZ, "constraint array_int_element(x,[5,7,9],7);")},
        {"array_var_int_element", with(XYZ, "constraint array_var_int_element(z,[x,y],3);")},
        {"array_bool_element",
         with(XYZ, "constraint array_bool_element(x,[false,true,false],true);")},
        {"array_var_bool_element", with(ABC, "var 1..2: x :: output_var;\n"
                                             "constraint array_var_bool_element(x,[a,b],true);")},
        {"vorix_array_var_int_element2d",
         with(XYZ, "var 0..3: r :: output_var;\nvar 0..3: c :: output_var;\n"
                   "constraint vorix_array_var_int_element2d(r,c,[x,y,z,2],1,1,2,3);")},
        {"set_in", with(XYZ, "constraint set_in(x,{0,2});")},
        {"set_in_reif", with(XYZ, "var bool: a :: output_var;\nconstraint set_in_reif(x,1..2,a);")},
        {"bool_lin_eq", with(ABC, "constraint bool_lin_eq([1,2,3],[a,b,c],5);")},
        {"bool_lin_le", with(ABC, "constraint bool_lin_le([1,1,1],[a,b,c],1);")},
        {"fzn_all_different_int", with(XYZ, "constraint fzn_all_different_int([x,y,z]);")},
        {"fzn_global_cardinality",
         with(XYZ, "var 0..3: n;\nconstraint fzn_global_cardinality([x,y,z],[1,2],[2,n]);")},
        {"fzn_global_cardinality_closed",
         with(XYZ, "constraint fzn_global_cardinality_closed([x,y,z],[1,2],[2,1]);")},
        {"fzn_global_cardinality_low_up",
         with(XYZ, "constraint fzn_global_cardinality_low_up([x,y,z],[3],[2],[2]);")},
        {"fzn_global_cardinality_low_up_closed",
         with(XYZ, "constraint fzn_global_cardinality_low_up_closed([x,y,z],[0,3],[1,0],[3,2]);")},
        {"fzn_among", with(XYZ, "constraint fzn_among(3,[x,y,z],0..1);")},
        {"fzn_at_most_int", with(XYZ, "constraint fzn_at_most_int(0,[x,y,z],0);")},
        {"fzn_at_least_int", with(XYZ, "constraint fzn_at_least_int(3,[x,y,z],2);")},
        {"fzn_exactly_int", with(XYZ, "constraint fzn_exactly_int(2,[x,y,z],1);")},
        {"vorix_count_eq", with(XYZ, "constraint vorix_count_eq([x,y],3,z);\n"
                                     "constraint int_eq(z,2);")},
        {"vorix_count_le", with(XYZ, "constraint vorix_count_le([x,y,z],0,0);")},
        {"vorix_count_ge", with(XYZ, "constraint vorix_count_ge([x,y,z],1,3);")},
        {"fzn_table_int", with(XYZ, "array [1..4] of int: t = [1,2,3,0];\n"
                                    "constraint fzn_table_int([x,y],t);")},
        {"fzn_table_bool", with(ABC, "constraint fzn_table_bool([a,b],[true,false]);")},
    };
    // at() throws std::out_of_range for a name that is not in the table, so a new case with a null
    // fzn needs an entry here under exactly the same name.
    return bodies.at(c.what);
}

class SolvedByBuiltin : public testing::TestWithParam<SolvedCase> {};

// The order of the checks matters: a reader or search message is shown first, then the count
// guards the access to solutions[0], and only then is the printed text read back and judged. Any
// solution that meets the condition passes, so a change in search order does not break these
// tests.
TEST_P(SolvedByBuiltin, FirstSolutionHolds) {
    const SolvedCase& c = GetParam();
    const Outcome o = solve(model_of(c));
    ASSERT_EQ(o.error, "");
    ASSERT_EQ(o.solutions.size(), 1u) << "no solution within 10 s";
    Values v = read_solution(o.solutions[0]);
    EXPECT_TRUE(c.holds(v)) << o.solutions[0];
}

INSTANTIATE_TEST_SUITE_P(Constraints, SolvedByBuiltin, testing::ValuesIn(solved_cases()),
                         [](const testing::TestParamInfo<SolvedCase>& info) {
                             return std::string(info.param.what);
                         });

// Compares the full text, so the model must have exactly one solution: p and q have single values
// and the constraint fixes r to false. The four items fill the index sets 1..2 and 0..1, 2 * 2 =
// 4, and constants such as 3 and true stand among the variables. p, q and r are not marked for
// output and must not appear by themselves.
TEST(FlatZincSolve, ArraysPrintWithTheirIndexSets) {
    const Outcome o = solve("var 1..1: p;\nvar 2..2: q;\nvar bool: r;\n"
                            "array [1..4] of var int: m :: output_array([1..2,0..1]) = [p,q,3,p];\n"
                            "array [1..2] of var bool: f :: output_array([1..2]) = [r,true];\n"
                            "constraint bool_eq(r,false);\nsolve satisfy;\n");
    ASSERT_EQ(o.solutions.size(), 1u) << o.error;
    EXPECT_EQ(o.solutions[0], "m = array2d(1..2, 0..1, [1, 2, 3, 1]);\n"
                              "f = array1d(1..2, [false, true]);\n----------\n");
}

// With z = 3 and x and y distinct within 0..1, just two solutions exist, 0 1 3 and 1 0 3. Asking
// for 2 makes the search find both, and a repeated one would show.
TEST(FlatZincSolve, FurtherSolutionsAreDistinct) {
    const Outcome o = solve(with(XYZ, "constraint fzn_all_different_int([x,y,z]);\n"
                                      "constraint int_le(x,1);\nconstraint int_le(y,1);\n"
                                      "constraint int_eq(z,3);"),
                            2);
    ASSERT_EQ(o.error, "");
    ASSERT_EQ(o.solutions.size(), 2u);
    EXPECT_NE(o.solutions[0], o.solutions[1]);
}

// The objective here is maximised. x + y = 10 with y up to 9 allows x from 1 on, and int_le caps
// it at 5, so the best is x = 5, y = 5.
TEST(FlatZincSolve, MinimisingEndsAtTheOptimum) {
    const Outcome o = solve("var 1..9: x :: output_var;\nvar 1..9: y :: output_var;\n"
                            "constraint int_lin_eq([1,1],[x,y],10);\nconstraint int_le(x,5);\n"
                            "solve maximize x;\n");
    ASSERT_EQ(o.error, "");
    ASSERT_FALSE(o.solutions.empty());
    // Finding 5 is not enough: the search must also end with the proof that nothing better exists.
    EXPECT_EQ(o.end, SearchEnd::Optimal);
    // More than one solution may be reported on the way to the optimum, so the last one is judged.
    EXPECT_EQ(read_solution(o.solutions.back())["x"], 5);
}

// x starts at 0, so x < 0 leaves it no value. The end itself is checked, since an empty list of
// solutions alone could also come from the time limit or an error.
TEST(FlatZincSolve, PresolveProvesUnsatisfiable) {
    const Outcome o = solve(with(XYZ, "constraint int_lt(x,0);"));
    EXPECT_EQ(o.end, SearchEnd::Unsatisfiable) << o.error;
    EXPECT_TRUE(o.solutions.empty());
}

// Seven constraints are written and four remain: int_le(x,y), int_le(y,x), and int_lin_le over x,y
// and over x,z. Swapped arguments make a different constraint, while an annotation such as ::
// domain does not.
TEST(FlatZincRead, AConstraintWrittenTwiceIsRecordedOnce) {
    std::istringstream in(with(XYZ, "constraint int_le(x,y);\nconstraint int_le(x,y);\n"
                                    "constraint int_le(y,x);\nconstraint int_le(x,y) :: domain;\n"
                                    "constraint int_lin_le([1,1],[x,y],3);\n"
                                    "constraint int_lin_le([1,1],[x,y],3);\n"
                                    "constraint int_lin_le([1,1],[x,z],3);"));
    // Reads and builds without solve(), whose Outcome gives no access to the model.
    FznFile file;
    FlatZincModel model;
    std::string error;
    ASSERT_TRUE(parse_fzn(in, "case.fzn", file, error) &&
                build_flatzinc(file, "case.fzn", model, error))
        << error;
    EXPECT_EQ(model.model.constraints().size(), 4u);
}

struct Refusal {
    const char* fzn;
    const char* message;
};

class RefusedText : public testing::TestWithParam<Refusal> {};

// Refusals may come from the parser or from the model builder; solve() passes on either message
// unchanged. A text that is accepted has no such message and fails here. As the whole message is
// compared, a change of wording in the reader needs the same change in the list below.
TEST_P(RefusedText, NamesLineAndReason) {
    const Outcome o = solve(GetParam().fzn);
    EXPECT_EQ(o.error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    FlatZinc, RefusedText,
    testing::Values(
        Refusal{"var float: f;\nsolve satisfy;\n",
                "case.fzn:1: float variable 'f' is not supported"},
        Refusal{"var 1..2: x;\nvar set of 1..3: s;\nsolve satisfy;\n",
                "case.fzn:2: set variable 's' is not supported"},
        Refusal{"var int: x;\nsolve satisfy;\n",
                "case.fzn:1: variable 'x' is a var int without bounds, which is not supported"},
        Refusal{"var 1..3: x;\nconstraint fzn_cumulative([x],[1],[1],1);\nsolve satisfy;\n",
                "case.fzn:2: constraint 'fzn_cumulative' is not supported"},
        Refusal{"var 1..3: x;\nconstraint float_lin_eq([1.0],[x],1.0);\nsolve satisfy;\n",
                "case.fzn:2: constraint 'float_lin_eq' is not supported"},
        Refusal{"var 1..3: x;\nconstraint int_times_reif(x,x,x,true);\nsolve satisfy;\n",
                "case.fzn:2: constraint 'int_times_reif' is not supported (int_times is, "
                "without _reif)"},
        Refusal{"var 1..3: x;\nconstraint fzn_int_plus(x,x,x);\nsolve satisfy;\n",
                "case.fzn:2: constraint 'fzn_int_plus' is not supported"},
        Refusal{"var 1..3: x;\nconstraint int_lin_le_imp([1],[x],1);\nsolve satisfy;\n",
                "case.fzn:2: constraint 'int_lin_le_imp' takes 4 arguments, not 3"},
        Refusal{"var bool: b = 3;\nsolve satisfy;\n", "case.fzn:1: 'b' is a bool, and 3 is not"},
        Refusal{"array [1..2] of bool: p = [true,2];\nsolve satisfy;\n",
                "case.fzn:1: 'p' is a bool, and 2 is not"},
        Refusal{"var 1..3: x;\nconstraint int_eq(x);\nsolve satisfy;\n",
                "case.fzn:2: constraint 'int_eq' takes 2 arguments, not 1"},
        Refusal{"var 1..3: x;\nconstraint int_eq(x,y);\nsolve satisfy;\n",
                "case.fzn:2: 'y' is not declared"},
        Refusal{"var 1..3 x;\nsolve satisfy;\n", "case.fzn:1: expected ':', found 'x'"},
        Refusal{"var 1..3: x;\n", "case.fzn:2: the model has no solve item"},
        Refusal{"var 1..99999999999999999999: x;\nsolve satisfy;\n",
                "case.fzn:1: the number 99999999999999999999 is not a 64-bit integer"},
        Refusal{"var 1..100000000: x;\nsolve satisfy;\n",
                "case.fzn:1: a domain or set of 100000000 values, more than the 1048576 allowed"},
        // widths beyond 64 bits: counted, refused with the figure
        Refusal{"var -4611686018427387904..4611686018427387904: x;\nsolve satisfy;\n",
                "case.fzn:1: a domain or set of 9223372036854775809 values, more than the "
                "1048576 allowed"},
        Refusal{"var -9223372036854775807..9223372036854775807: x;\nsolve satisfy;\n",
                "case.fzn:1: a domain or set of 18446744073709551615 values, more than the "
                "1048576 allowed"},
        Refusal{"var {-4611686018427387904,4611686018427387904}: a;\n"
                "var {-4611686018427387904,4611686018427387904}: b;\nvar int: z;\n"
                "constraint int_plus(a,b,z);\nsolve satisfy;\n",
                "case.fzn:3: a domain or set of 9223372036854775809 values, more than the "
                "1048576 allowed"},
        Refusal{"var 1..2: x;\narray [1..1] of var int: a :: output_array("
                "[-9223372036854775807..9223372036854775807]) = [x];\nsolve satisfy;\n",
                "case.fzn:2: output_array: an index set of 18446744073709551615 values, more "
                "than the 1048576 allowed"},
        Refusal{"array [1..3] of int: a = [1,2];\nsolve satisfy;\n",
                "case.fzn:1: array 'a' has 2 elements, not 3"},
        Refusal{"var 1..3: x;\nsolve :: a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a(a("
                "a(a(a(a(a(a(a(1))))))))))))))))))))))))))))))))))) satisfy;\n",
                "case.fzn:2: expressions nested deeper than 32 levels"}));

} // namespace
