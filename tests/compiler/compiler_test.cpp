// SPDX-License-Identifier: MIT
// Every constraint kind, compiled on small domains: the compiled problem's solutions, found by
// trying every labelling and read back through the bindings, must be exactly the model's
// solutions, found by trying every assignment against the meaning written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/fd_eval.h"
#include "support/csp_problem.h"

namespace {

using Values = std::vector<FdValue>;
using Solutions = std::set<Values>;

// Both ends are included: range(2, 2) is the single value 2, and a low end above the high end
// gives an empty list.
std::vector<FdValue> range(FdValue lo, FdValue hi) {
    std::vector<FdValue> v;
    for (FdValue x = lo; x <= hi; ++x)
        v.push_back(x);
    return v;
}

// The two functions must agree on numbering: variables are numbered in the order build adds them,
// and a constant made with m.constant takes the next number as well. The meaning gets one value
// per variable in that order, so x[3] is the fourth variable added.
struct Case {
    std::string name;
    std::function<void(FdModel&)> build;        // variables 0, 1, ... and the constraint(s)
    std::function<bool(const Values&)> meaning; // the model's own meaning, on all variables
    double max_tuples = 1e6; // lowered to send long constraints through partial sums
};

// GoogleTest prints a failing parameter through this operator, so a failure shows the case's name
// and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

// Whether a labelling of the problem breaks none of its nodes, read as the network reads them
// (an at-least node as an at-most node on the complement within the largest domain).
bool satisfies(const CspProblem& p, const std::vector<unsigned>& x) {
    // The matrix is stored row by row, with the first variable choosing the row. With a second
    // domain of 4 values, labels 2 and 3 read the cell 2 * 4 + 3 = 11.
    for (const auto& m : p.matrices)
        if (!m.allowed[x[m.first] * p.domains[m.second] + x[m.second]]) return false;
    // A pair is broken only when both of its labels are taken at once.
    for (const auto& f : p.pairs)
        if (x[f.first.var] == f.first.val && x[f.second.var] == f.second.val) return false;
    // An illegal tuple is broken when all of its labels are on; one label that differs is enough
    // to satisfy it.
    for (const auto& t : p.illegal) {
        bool all_on = true;
        for (const CspLabel& l : t)
            all_on = all_on && x[l.var] == l.val;
        if (all_on) return false;
    }
    // Counts the variables whose label is in the record's set, or, with complement, those whose
    // label is outside it. Comparing in with complement flips the test without a second loop.
    const auto holding = [&](const CspProblem::Cardinality& c, bool complement) {
        unsigned n = 0;
        for (unsigned v : c.vars) {
            const bool in = std::count(c.vals.begin(), c.vals.end(), x[v]) > 0;
            n += in != complement;
        }
        return n;
    };
    for (const auto& c : p.at_most)
        if (holding(c, false) > c.bound) return false;
    // At least b of n variables inside the set is the same as at most n - b outside it: with 4
    // variables and a bound of 3, one may be outside. The subtraction is unsigned, so the bound
    // must not pass the number of variables, which expect_well_formed checks.
    for (const auto& c : p.at_least)
        if (holding(c, true) > c.vars.size() - c.bound) return false;
    // A term turns the label into a value through its own table before multiplying, and the sum is
    // kept in long long so the products are widened first.
    for (const auto& l : p.linear) {
        long long sum = 0;
        for (const auto& t : l.terms)
            sum += static_cast<long long>(t.coefficient) * t.values[x[t.var]];
        // The condition describes a broken node, so each comparison is the opposite of its
        // relation. A relation that is neither AtMost nor Equal is read as "not equal".
        if (l.relation == CspProblem::Linear::AtMost  ? sum > l.bound
            : l.relation == CspProblem::Linear::Equal ? sum != l.bound
                                                      : sum == l.bound)
            return false;
    }
    // Labels are compared here, not model values; insert reports false at the first label already
    // held.
    for (const auto& vars : p.all_different) {
        std::set<unsigned> held;
        for (unsigned v : vars)
            if (!held.insert(x[v]).second) return false;
    }
    // Element and min/max nodes are left to the problem's own check, so for these two kinds the
    // test relies on that function.
    return p.element_and_min_max_hold(x);
}

// Labels and records within the problem's variables and domains.
void expect_well_formed(const CspProblem& p) {
    // Values of a cardinality record are held against the largest domain, not each variable's own,
    // because one record may cover variables whose domains differ in size.
    const unsigned largest = p.largest_domain();
    const auto label_ok = [&](const CspLabel& l) {
        return l.var < p.domains.size() && l.val < p.domains[l.var];
    };
    for (const auto& f : p.pairs)
        EXPECT_TRUE(label_ok(f.first) && label_ok(f.second));
    for (const auto& t : p.illegal) {
        // A tuple must join at least two labels; a single forbidden label would be a limit on one
        // domain, not a constraint between variables.
        EXPECT_GE(t.size(), 2u);
        for (const CspLabel& l : t)
            EXPECT_TRUE(label_ok(l));
    }
    for (const auto* records : {&p.at_most, &p.at_least})
        for (const auto& c : *records) {
            EXPECT_FALSE(c.vars.empty());
            EXPECT_FALSE(c.vals.empty());
            // The set serves twice: its size shows whether a value was listed twice, and its last
            // element is the greatest value.
            std::set<unsigned> distinct(c.vals.begin(), c.vals.end());
            EXPECT_EQ(distinct.size(), c.vals.size());
            EXPECT_LT(*distinct.rbegin(), largest);
            EXPECT_LE(c.bound, c.vars.size());
        }
    // The problem is also written as text and read again. Only the reader's acceptance is tested
    // here; the problem read back is not compared with the first.
    std::ostringstream text;
    write_csp(text, p);
    std::istringstream in(text.str());
    CspProblem back;
    std::string error;
    EXPECT_TRUE(read_csp_text(in, "compiled.csp", back, error)) << error;
}

// Tries every assignment by counting through positions in the domains, like an odometer whose last
// variable turns fastest, and keeps those the meaning accepts. The time grows with the product of
// the domain sizes, so the models here have to stay small.
Solutions model_solutions(const FdModel& m, const std::function<bool(const Values&)>& meaning) {
    Solutions out;
    const auto& vars = m.vars();
    std::vector<std::size_t> at(vars.size(), 0);
    Values x(vars.size());
    // With an empty domain there is no assignment at all, and the loop below would read position 0
    // of an empty list.
    for (const auto& v : vars)
        if (v.domain.empty()) return out;
    for (;;) {
        for (std::size_t i = 0; i < vars.size(); ++i)
            x[i] = vars[i].domain[at[i]];
        if (meaning(x)) out.insert(x);
        // Steps to the next assignment: a position that reaches the end of its domain goes back to
        // 0 and the one before it advances. For two variables of two values, (0, 1) becomes (1,
        // 0). After (1, 1) both roll over and k is decremented past 0.
        std::size_t k = vars.size();
        while (k-- > 0 && ++at[k] == vars[k].domain.size())
            at[k] = 0;
        // The unsigned k wraps to the largest std::size_t once the first variable has rolled over,
        // which marks the end. A model with no variables gets here after testing its one empty
        // assignment.
        if (k == static_cast<std::size_t>(-1)) return out;
    }
}

// Finds the compiled problem's solutions as assignments of the model's variables: each labelling
// that breaks no node is turned back into values through the bindings. The result is comparable
// with that of model_solutions because both hold one value per model variable, in the same order.
Solutions compiled_solutions(const FdModel& m, const Compiled& c) {
    Solutions out;
    const CspProblem& p = c.problem;
    // The product is a double so that many large domains cannot overflow it. Past 2e7 the test is
    // marked as failed and the search is skipped, so a case that grows too large shows up as a
    // failure and not as a hang.
    double product = 1;
    for (unsigned d : p.domains)
        product *= d;
    EXPECT_LE(product, 2e7) << "too many labellings to try";
    if (product > 2e7) return out;
    std::vector<unsigned> x(p.domains.size(), 0);
    for (;;) {
        if (satisfies(p, x)) {
            // Free variables take every value of theirs.
            std::vector<Values> partial{Values()};
            // Builds the assignments one variable at a time, starting from a single empty one. A
            // bound variable adds its one value to each partial assignment, while a free variable
            // with the values 4 and 6 doubles their number.
            for (std::size_t v = 0; v < m.vars().size(); ++v) {
                const FdBinding& b = c.bindings[v];
                Values choices{model_value(c, FdVar(v), x)};
                if (b.free) choices = b.values;
                std::vector<Values> next;
                for (const Values& s : partial)
                    for (FdValue a : choices) {
                        next.push_back(s);
                        next.back().push_back(a);
                    }
                partial.swap(next);
            }
            // Labellings that differ only in auxiliary variables give the same assignment, and the
            // set keeps it once. That is why the sets can be compared although the two searches
            // run over different variables.
            out.insert(partial.begin(), partial.end());
        }
        // The same odometer as in model_solutions, here turning over labels 0 to domain size - 1.
        std::size_t k = x.size();
        while (k-- > 0 && ++x[k] == p.domains[k])
            x[k] = 0;
        if (k == static_cast<std::size_t>(-1)) return out;
    }
}

// Counts the positions from `from` up to but not including `to` whose value is in the set. A value
// listed twice in the set still counts a position once.
FdValue count_in(const Values& x, std::size_t from, std::size_t to, const Values& set) {
    FdValue n = 0;
    for (std::size_t i = from; i < to; ++i)
        n += std::count(set.begin(), set.end(), x[i]) > 0;
    return n;
}

// The meanings in the table use this comparison, so what they expect does not depend on how the
// library evaluates a relation.
bool rel(FdValue a, FdRel r, FdValue b) {
    switch (r) {
    case FdRel::Eq:
        return a == b;
    case FdRel::Ne:
        return a != b;
    case FdRel::Lt:
        return a < b;
    case FdRel::Le:
        return a <= b;
    case FdRel::Gt:
        return a > b;
    case FdRel::Ge:
        return a >= b;
    }
    return false;
}

// The enumerator's number is the index, so this list must follow the order in which FdRel declares
// its values. The names become part of test names and may hold only letters, digits and
// underscores.
const char* rel_name(FdRel r) {
    const char* names[] = {"Eq", "Ne", "Lt", "Le", "Gt", "Ge"};
    return names[static_cast<int>(r)];
}

// The random test draws an index with pick(6), so a relation added or removed here needs that
// number changed as well.
const FdRel ALL_RELS[] = {FdRel::Eq, FdRel::Ne, FdRel::Lt, FdRel::Le, FdRel::Gt, FdRel::Ge};

// Builds the table of cases that the parameterized test runs. The names must differ, because they
// become test names, which is why loops append the relation or the bound. The functions are called
// after this one has returned, so their lambdas must capture locals by value and never by
// reference.
std::vector<Case> cases() {
    std::vector<Case> out;
    // Cardinality: all-different, count and its Boolean-sum form.
    out.push_back({"AllDifferentSameDomains",
                   [](FdModel& m) {
                       for (int i = 0; i < 3; ++i)
                           m.add_var("x" + std::to_string(i), range(1, 4), true);
                       m.all_different({0, 1, 2}, "ad");
                   },
                   [](const Values& x) { return x[0] != x[1] && x[0] != x[2] && x[1] != x[2]; }});
    out.push_back({"AllDifferentMixedDomains",
                   [](FdModel& m) {
                       // The domains overlap only in part, so the same position means different
                       // values: position 0 is 1 in x but 2 in z. A comparison of bare positions
                       // would give wrong solutions here.
                       m.add_var("x", {1, 2});
                       m.add_var("y", {1, 2, 3});
                       m.add_var("z", {2, 3, 5});
                       m.add_var("w", {-1, 5});
                       m.all_different({0, 1, 2, 3}, "ad");
                   },
                   [](const Values& x) {
                       std::set<FdValue> s(x.begin(), x.end());
                       return s.size() == 4;
                   }});
    for (FdRel r : ALL_RELS) {
        // A bound of 0 brings in the extremes: a count below 0 is impossible and a count of at
        // least 0 holds for any assignment, while 2 gives each relation both outcomes.
        for (FdValue k : {0, 2})
            out.push_back({std::string("Count") + rel_name(r) + std::to_string(k),
                           [r, k](FdModel& m) {
                               for (int i = 0; i < 4; ++i)
                                   m.add_var("x" + std::to_string(i), range(0, 2));
                               // The value 7 is in no variable's domain, so it can add nothing to
                               // the count; the meaning below therefore leaves it out.
                               m.count({0, 1, 2, 3}, {1, 2, 7}, r, k, "count");
                           },
                           [r, k](const Values& x) {
                               return rel(count_in(x, 0, 4, {1, 2}), r, k);
                           }});
        // Through partial sums of indicators where records cannot carry it (Ne), or as
        // records over variables of different domains.
        out.push_back({std::string("CountMixedDomains") + rel_name(r),
                       [r](FdModel& m) {
                           // The domains allow 2 * 3 * 2 * 2 = 24 assignments, more than this
                           // case's limit of 15 tuples.
                           m.add_var("a", {0, 1});
                           m.add_var("b", {1, 2, 3});
                           m.add_var("c", {0, 3});
                           m.add_var("d", {2, 3});
                           m.count({0, 1, 2, 3}, {1, 3}, r, 2, "count");
                       },
                       [r](const Values& x) {
                           return rel(count_in(x, 0, 4, {1, 3}), r, 2);
                       },
                       15});
        out.push_back({std::string("CountVar") + rel_name(r),
                       [r](FdModel& m) {
                           for (int i = 0; i < 3; ++i)
                               m.add_var("x" + std::to_string(i), range(0, 2));
                           // The target covers every count that three variables can reach, 0 to 3.
                           m.add_var("n", range(0, 3));
                           m.count_var({0, 1, 2}, {0, 2}, r, 3, "count_var");
                       },
                       [r](const Values& x) {
                           return rel(count_in(x, 0, 3, {0, 2}), r, x[3]);
                       }});
        out.push_back({std::string("CountVarThroughPartialSums") + rel_name(r),
                       [r](FdModel& m) {
                           for (int i = 0; i < 4; ++i)
                               m.add_var("x" + std::to_string(i), range(0, 2));
                           // The target's range leaves out the counts 0 and 4, which four
                           // variables can reach, so under Eq such assignments must have no
                           // solution. The five domains allow 81 * 3 = 243 assignments against a
                           // limit of 30.
                           m.add_var("n", range(1, 3));
                           m.count_var({0, 1, 2, 3}, {1}, r, 4, "count_var");
                       },
                       [r](const Values& x) { return rel(count_in(x, 0, 4, {1}), r, x[4]); }, 30});
        out.push_back({std::string("CountVarFixedTarget") + rel_name(r),
                       [r](FdModel& m) {
                           for (int i = 0; i < 4; ++i)
                               m.add_var("x" + std::to_string(i), range(0, 2));
                           // The target is a variable with one value, so the meaning compares with
                           // 2 directly.
                           m.add_var("n", range(2, 2));
                           m.count_var({0, 1, 2, 3}, {1}, r, 4, "count_fixed");
                       },
                       [r](const Values& x) { return rel(count_in(x, 0, 4, {1}), r, 2); }, 30});
        // Linear, every relation: two variables with negative coefficients (pairs or a
        // matrix), three (enumerated), five (partial sums), Booleans (a count).
        out.push_back({std::string("LinearBinary") + rel_name(r),
                       [r](FdModel& m) {
                           m.add_var("x", range(-2, 2));
                           m.add_var("y", range(0, 3));
                           // Requires 2x - 3y to stand in the relation to -1; x = 1 and y = 1 give
                           // exactly -1, which separates Le from Lt and Ge from Gt.
                           m.linear({2, -3}, {0, 1}, r, -1, "lin2");
                       },
                       [r](const Values& x) { return rel(2 * x[0] - 3 * x[1], r, -1); }});
        out.push_back({std::string("LinearTernary") + rel_name(r),
                       [r](FdModel& m) {
                           m.add_var("x", range(0, 3));
                           m.add_var("y", range(-1, 1));
                           m.add_var("z", range(0, 2));
                           // The three domains allow 4 * 3 * 3 = 36 assignments, far below the
                           // default limit, so this one can be enumerated.
                           m.linear({1, 2, -1}, {0, 1, 2}, r, 1, "lin3");
                       },
                       [r](const Values& x) { return rel(x[0] + 2 * x[1] - x[2], r, 1); }});
        out.push_back(
            {std::string("LinearThroughPartialSums") + rel_name(r),
             [r](FdModel& m) {
                 // Five variables of three values make 3^5 = 243 assignments, just past this
                 // case's limit of 240. Raising the limit by a little would send the constraint
                 // down another path.
                 for (int i = 0; i < 5; ++i)
                     m.add_var("x" + std::to_string(i), range(0, 2));
                 m.linear({1, -2, 3, 1, -1}, {0, 1, 2, 3, 4}, r, 2, "lin5");
             },
             [r](const Values& x) { return rel(x[0] - 2 * x[1] + 3 * x[2] + x[3] - x[4], r, 2); },
             240});
        out.push_back(
            {std::string("LinearBooleansAsCount") + rel_name(r),
             [r](FdModel& m) {
                 for (int i = 0; i < 4; ++i)
                     m.add_bool("b" + std::to_string(i));
                 // The coefficients are all -2, so dividing by them turns the inequality round:
                 // -2n <= -4 means n >= 2. An encoding as a count has to swap Le with Ge and Lt
                 // with Gt to pass.
                 m.linear({-2, -2, -2, -2}, {0, 1, 2, 3}, r, -4, "bool_sum");
             },
             [r](const Values& x) { return rel(-2 * (x[0] + x[1] + x[2] + x[3]), r, -4); }});
        out.push_back({std::string("LinearReif") + rel_name(r),
                       [r](FdModel& m) {
                           m.add_var("x", range(0, 3));
                           m.add_var("y", range(-1, 1));
                           m.add_bool("b");
                           // After the bound 1 comes the number of the Boolean, 2. With the flag
                           // false the Boolean equals the truth of the relation, so b = 0 requires
                           // the relation to fail.
                           m.linear_reif({1, -1}, {0, 1}, r, 1, 2, false, "reif");
                       },
                       [r](const Values& x) { return (x[2] != 0) == rel(x[0] - x[1], r, 1); }});
        out.push_back({std::string("LinearImplied") + rel_name(r),
                       [r](FdModel& m) {
                           m.add_var("x", range(0, 3));
                           m.add_var("y", range(-1, 1));
                           m.add_bool("b");
                           // With the flag true only one direction is asked: b = 1 requires the
                           // relation, and b = 0 leaves x and y unrestricted.
                           m.linear_reif({1, -1}, {0, 1}, r, 1, 2, true, "imp");
                       },
                       [r](const Values& x) { return x[2] == 0 || rel(x[0] - x[1], r, 1); }});
        out.push_back({std::string("LinearReifThroughPartialSums") + rel_name(r),
                       [r](FdModel& m) {
                           for (int i = 0; i < 4; ++i)
                               m.add_var("x" + std::to_string(i), range(0, 2));
                           m.add_bool("b");
                           // The four variables alone have 81 assignments, within the limit of
                           // 100, but 162 together with b.
                           m.linear_reif({1, 1, -1, 2}, {0, 1, 2, 3}, r, 3, 4, false, "reif4");
                       },
                       [r](const Values& x) {
                           return (x[4] != 0) == rel(x[0] + x[1] - x[2] + 2 * x[3], r, 3);
                       },
                       100});
    }
    // A matrix at two indices: a row and a column outside, a short last row; the cells one
    // by one (lowered limit) rather than enumerated.
    out.push_back({"ElementVar2d",
                   [](FdModel& m) {
                       for (int i = 0; i < 3; ++i)
                           m.add_var("x" + std::to_string(i), range(0, 2));
                       m.add_var("row", range(0, 2));
                       m.add_var("column", range(1, 3));
                       m.add_var("y", range(0, 2));
                       // The index variables are 3 and 4, counted from 1 and from 2, in rows of 2
                       // columns, and variable 5 is the result. Three entries fill row 0 and half
                       // of row 1.
                       m.element_var2d(3, 4, {0, 1, 2}, 1, 2, 2, 5, "element2d");
                   },
                   [](const Values& x) {
                       // Row value 2 and column value 2 become row 1 and column 0, so position 2,
                       // the last entry. Column value 3 would give position 3, past the array, and
                       // so has no solution.
                       const FdValue row = x[3] - 1, column = x[4] - 2;
                       // The column needs its own test before the position is formed: row 1 with
                       // column -1 would otherwise give position 1, a cell of row 0.
                       if (row < 0 || column < 0 || column >= 2) return false;
                       const FdValue at = row * 2 + column;
                       return at < 3 && x[std::size_t(at)] == x[5];
                   },
                   20});
    // Equations with few solutions: a key variable (here z, with a value no solution takes)
    // forbids the others' values by pairs, or an auxiliary variable names the solution.
    out.push_back({"LinearEquationByKey",
                   [](FdModel& m) {
                       // x + 3y takes each of the values 0 to 8 exactly once, so z settles both
                       // others: z = 5 leaves only x = 2 and y = 1. The value 9 of z is reached by
                       // none.
                       m.add_var("x", range(0, 2));
                       m.add_var("y", range(0, 2));
                       m.add_var("z", range(0, 9));
                       m.linear({1, 3, -1}, {0, 1, 2}, FdRel::Eq, 0, "index");
                   },
                   [](const Values& x) { return x[0] + 3 * x[1] == x[2]; }});
    out.push_back({"LinearEquationBySolutionNamed",
                   [](FdModel& m) {
                       for (int i = 0; i < 4; ++i)
                           m.add_var("x" + std::to_string(i), range(0, 9));
                       // Only 12 of the 10000 assignments are solutions. Either both pairs add up
                       // to 1, which gives 2 * 2 = 4, or the last two are 0 and the first two add
                       // up to 11, which gives 8, from 2 + 9 to 9 + 2.
                       m.linear({1, 1, 10, 10}, {0, 1, 2, 3}, FdRel::Eq, 11, "spread");
                   },
                   [](const Values& x) { return x[0] + x[1] + 10 * (x[2] + x[3]) == 11; }});
    // Elements, with a base and indices outside the array.
    out.push_back({"Element",
                   [](FdModel& m) {
                       m.add_var("i", range(-1, 5));
                       m.add_var("y", range(3, 7));
                       // The array is indexed from 1, so i = -1, 0 and 5 fall outside it. The
                       // entry 9 at i = 4 is not in y's domain, which leaves three solutions: (1,
                       // 5), (2, 3) and (3, 5).
                       m.element(0, {5, 3, 5, 9}, 1, 1, "element");
                   },
                   [](const Values& x) {
                       const Values t{5, 3, 5, 9};
                       return x[0] >= 1 && x[0] <= 4 && t[std::size_t(x[0] - 1)] == x[1];
                   }});
    // The same model is compiled under a wide and a narrow tuple limit. Its domains allow 3 * 2 *
    // 4 * 5 * 3 = 360 assignments, well past 20.
    for (double tuples : {1e6, 20.0}) {
        out.push_back(
            {tuples > 100 ? "ElementVar" : "ElementVarOneEntryAtATime",
             [](FdModel& m) {
                 m.add_var("a", range(0, 2));
                 m.add_var("b", {1, 2});
                 m.add_var("c", range(0, 3));
                 m.add_var("i", range(-1, 3));
                 m.add_var("y", range(1, 3));
                 // The array is indexed from 0, so i = -1 and 3 point outside. The entries differ
                 // in domain, and a can be 0, which y cannot take.
                 m.element_var(3, {0, 1, 2}, 0, 4, "element_var");
             },
             [](const Values& x) { return x[3] >= 0 && x[3] <= 2 && x[std::size_t(x[3])] == x[4]; },
             tuples});
    }
    // An array of variables with an entry repeated, one fixed, and the result itself.
    out.push_back({"ElementVarSharedEntries",
                   [](FdModel& m) {
                       m.add_var("a", range(0, 3));
                       m.add_var("i", range(0, 5));
                       m.add_var("y", range(1, 4));
                       // With indices from 1, positions 1 and 3 both read a, position 2 reads y
                       // itself and position 4 the constant. At i = 2 the constraint says y = y,
                       // so a and y are unrestricted there; i = 0 and 5 have no solution.
                       m.element_var(1, {0, 2, 0, m.constant(3)}, 1, 2, "element_var");
                   },
                   [](const Values& x) {
                       const Values t{x[0], x[2], x[0], 3};
                       return x[1] >= 1 && x[1] <= 4 && t[std::size_t(x[1] - 1)] == x[2];
                   }});
    // Least and greatest: an input repeated, the result among the inputs, a fixed input.
    for (bool maximum : {false, true}) {
        // One function gives the expected result for both loop turns; the meanings copy it, since
        // they run after this turn has ended.
        const auto extreme = [maximum](FdValue a, FdValue b) {
            return maximum ? std::max(a, b) : std::min(a, b);
        };
        const std::string name = maximum ? "Maximum" : "Minimum";
        out.push_back(
            {name,
             [maximum](FdModel& m) {
                 m.add_var("a", range(0, 3));
                 m.add_var("b", {1, 3, 5});
                 m.add_var("c", range(-1, 2));
                 m.add_var("y", range(0, 4));
                 // Variable 0 is listed twice, which must not change the result. The range of y
                 // leaves out -1, which c can make the minimum, and 5, which b can make the
                 // maximum, so those assignments must be ruled out.
                 m.min_max({0, 1, 2, 0}, maximum, 3, "array_int_minimum");
             },
             [extreme](const Values& x) { return x[3] == extreme(extreme(x[0], x[1]), x[2]); }});
        out.push_back({name + "WithTheResultAmongItsInputs",
                       [maximum](FdModel& m) {
                           m.add_var("a", range(0, 3));
                           m.add_var("y", range(0, 4));
                           // With y among its own inputs the constraint weakens to an inequality:
                           // y = min(a, y) says y <= a, and y = max(a, y) says y >= a.
                           m.min_max({0, 1}, maximum, 1, "int_min");
                       },
                       [extreme](const Values& x) { return x[1] == extreme(x[0], x[1]); }});
        out.push_back({name + "OfAConstant",
                       [maximum](FdModel& m) {
                           m.add_var("a", range(0, 3));
                           m.add_var("y", range(0, 4));
                           // The constant bounds the result from one side: the minimum is never
                           // above 2 and the maximum never below it.
                           m.min_max({0, m.constant(2)}, maximum, 1, "int_min");
                       },
                       [extreme](const Values& x) { return x[1] == extreme(x[0], 2); }});
    }
    // Tables: support and conflicts, binary and ternary, a tuple outside the domains.
    const std::vector<std::vector<FdValue>> tuples{{0, 1, 2}, {1, 1, 1}, {2, 0, 1}, {9, 0, 0}};
    // The tuples are copied into the lambda, which is copied in turn into the cases that outlive
    // this function. The tuple {9, 0, 0} can match no assignment, as the variables stop at 2.
    const auto in_tuples = [tuples](const Values& x) {
        return std::find(tuples.begin(), tuples.end(), Values{x[0], x[1], x[2]}) != tuples.end();
    };
    // Dense (the complement is small) and sparse (a variable names the tuple taken).
    std::vector<std::vector<FdValue>> dense;
    // Of the 27 triples, 7 have a sum that 4 divides: {0, 0, 0} and the six that add up to 4. The
    // table lists the other 20, so its complement is the shorter list.
    for (FdValue a = 0; a < 3; ++a)
        for (FdValue b = 0; b < 3; ++b)
            for (FdValue c = 0; c < 3; ++c)
                if ((a + b + c) % 4 != 0) dense.push_back({a, b, c});
    out.push_back({"TableSupportDense",
                   [dense](FdModel& m) {
                       for (int i = 0; i < 3; ++i)
                           m.add_var("x" + std::to_string(i), range(0, 2));
                       m.table({0, 1, 2}, dense, true, "table");
                   },
                   [](const Values& x) { return (x[0] + x[1] + x[2]) % 4 != 0; }});
    for (bool support : {true, false}) {
        // Three of the 27 assignments match the tuples, and 27 is past the limit of 20. Read as
        // support the table leaves those 3 solutions, read as conflicts the other 24.
        out.push_back({support ? "TableSupportSparse" : "TableConflicts",
                       [support, tuples](FdModel& m) {
                           for (int i = 0; i < 3; ++i)
                               m.add_var("x" + std::to_string(i), range(0, 2));
                           m.table({0, 1, 2}, tuples, support, "table");
                       },
                       [support, in_tuples](const Values& x) { return in_tuples(x) == support; },
                       20});
        out.push_back({support ? "TableBinarySupport" : "TableBinaryConflicts",
                       [support](FdModel& m) {
                           m.add_var("x", range(0, 2));
                           m.add_var("y", range(0, 3));
                           // Three of the 12 pairs are listed, out of order on purpose of neither
                           // reading: support keeps those 3 and conflicts keep the other 9.
                           m.table({0, 1}, {{0, 1}, {2, 3}, {1, 1}}, support, "table2");
                       },
                       [support](const Values& x) {
                           const bool in = (x[0] == 0 && x[1] == 1) || (x[0] == 2 && x[1] == 3) ||
                                           (x[0] == 1 && x[1] == 1);
                           return in == support;
                       }});
    }
    // Clauses and relations.
    out.push_back({"Clause",
                   [](FdModel& m) {
                       for (int i = 0; i < 4; ++i)
                           m.add_bool("b" + std::to_string(i));
                       // The first list holds the variables wanted true, the second those wanted
                       // false. Only 0, 0, 1, 1 breaks the clause, so 15 of the 16 assignments are
                       // solutions.
                       m.clause({0, 1}, {2, 3}, "clause");
                   },
                   [](const Values& x) { return x[0] || x[1] || !x[2] || !x[3]; }});
    out.push_back({"Relation",
                   [](FdModel& m) {
                       m.add_var("x", range(0, 3));
                       m.add_var("y", range(1, 3));
                       m.add_var("z", range(0, 4));
                       // The function gets the values in the order of the variable list, so v[2]
                       // is z. For x = 3 and y = 3 the product 9 leaves 4, the top of z's domain.
                       m.relation(
                           {0, 1, 2}, [](const FdValue* v) { return v[0] * v[1] % 5 == v[2]; },
                           "rel");
                   },
                   [](const Values& x) { return x[0] * x[1] % 5 == x[2]; }});
    // Presolve: unary constraints prune, constants are substituted, x = y is unified (in
    // two forms), a variable in no constraint stays free.
    out.push_back(
        {"PresolvePrunesFixesAndUnifies",
         [](FdModel& m) {
             // The constraints act on one another. The clause makes b true, so x + 2 >= 4 must
             // hold and x = y is 2 or 3; z = w is 0, 2 or 3. Ruling out y + w = 4 removes the pair
             // 2, 2, which leaves 5 combinations, and the two values of the free variable make 10
             // solutions.
             m.add_var("x", range(0, 4), true);
             m.add_var("y", range(1, 5), true);
             m.add_var("z", range(0, 3), true);
             m.add_var("w", range(0, 3), true);
             m.add_var("free", {4, 6}, true);
             m.add_bool("b");
             m.linear({1, -1}, {0, 1}, FdRel::Eq, 0, "x=y");
             m.linear({3, -3}, {2, 3}, FdRel::Eq, 0, "z=w");
             m.linear({1}, {0}, FdRel::Le, 3, "x<=3");
             m.relation(
                 {2}, [](const FdValue* v) { return v[0] != 1; }, "z!=1");
             m.clause({5}, {}, "b");
             // The constant becomes variable 6, after b, which is why the meaning reads x[6] == 2.
             m.linear_reif({1, 1}, {0, m.constant(2)}, FdRel::Ge, 4, 5, false, "b<->x+2>=4");
             m.linear({1, 1}, {1, 3}, FdRel::Ne, 4, "y+w!=4");
         },
         [](const Values& x) {
             return x[0] == x[1] && x[2] == x[3] && x[0] <= 3 && x[2] != 1 && x[5] && x[6] == 2 &&
                    (x[0] + 2 >= 4) == (x[5] != 0) && x[1] + x[3] != 4;
         }});
    out.push_back({"PresolveFindsNoSolution",
                   [](FdModel& m) {
                       m.add_var("x", range(0, 4));
                       m.add_var("y", range(0, 4));
                       // The two equations together ask for 2x = 3, which no integer meets, though
                       // each has solutions alone. The test accepts either answer from the
                       // compiler: a report that there is no solution, or a problem without one.
                       m.linear({1, -1}, {0, 1}, FdRel::Eq, 0, "x=y");
                       m.linear({1, 1}, {0, 1}, FdRel::Eq, 3, "x+y=3");
                   },
                   [](const Values& x) { return x[0] == x[1] && x[0] + x[1] == 3; }});
    return out;
}

// The parameter is the case, whether presolve runs, and whether native nodes are used from a bound
// of 0.
class CompilerTable : public testing::TestWithParam<std::tuple<Case, bool, bool>> {};

// With presolve and without: the second compiles every constraint as it was written. With
// native nodes wherever they may go (a bound of 0) and only past the default bound.
TEST_P(CompilerTable, SolutionsAreTheModels) {
    const Case& c = std::get<0>(GetParam());
    FdModel m;
    c.build(m);
    CompileLimits limits;
    limits.max_tuples = c.max_tuples;
    limits.presolve = std::get<1>(GetParam());
    // When the flag is off the field is not touched, so the library's default bound applies.
    if (std::get<2>(GetParam())) limits.native_above = 0;
    Compiled compiled;
    std::string error;
    ASSERT_TRUE(compile(m, limits, compiled, error)) << error;
    // This has to stop the test on failure, because compiled_solutions reads a binding for every
    // model variable by index.
    ASSERT_EQ(compiled.bindings.size(), m.vars().size());
    const Solutions expected = model_solutions(m, c.meaning);
    // A problem reported as unsatisfiable is judged only by the model having no solutions and by a
    // reason being given; the checks on nodes and labels below do not apply to it.
    if (compiled.unsatisfiable) {
        EXPECT_TRUE(expected.empty()) << compiled.unsat_reason;
        EXPECT_FALSE(compiled.unsat_reason.empty());
        return;
    }
    expect_well_formed(compiled.problem);
    // The map needs an entry for each variable of the compiled problem, auxiliary ones included.
    EXPECT_EQ(compiled.map.size(), compiled.problem.domains.size());
    EXPECT_EQ(compiled_solutions(m, compiled), expected);
    // The library's own check of a solution agrees with the meaning written here.
    for (const Values& x : model_solutions(m, [](const Values&) { return true; }))
        EXPECT_EQ(first_broken(m, x) < 0, c.meaning(x));
}

// Combine runs each case in four forms, with and without presolve and with and without native
// nodes at a bound of 0.
INSTANTIATE_TEST_SUITE_P(EveryKind, CompilerTable,
                         testing::Combine(testing::ValuesIn(cases()), testing::Bool(),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Case, bool, bool>>& info) {
                             // The suffixes keep the four names apart, as in CountEq0,
                             // CountEq0NoPresolve, CountEq0Native and CountEq0NoPresolveNative;
                             // GoogleTest does not accept two equal names in one suite.
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) ? "" : "NoPresolve") +
                                    (std::get<2>(info.param) ? "Native" : "");
                         });

// Kinds together, as models mix them: shared variables, repeated ones, unified ones, fixed
// ones, with presolve and without, enumerated and through partial sums. The meaning is the
// library's own check, which the table above holds to the meanings written there.
TEST(Compiler, RandomMixedModelsKeepTheirSolutions) {
    // The generator is seeded anew for each model, so a seed named in a failure message rebuilds
    // its model without running the ones before it.
    for (unsigned seed = 0; seed < 600; ++seed) {
        std::mt19937 rng(seed);
        // Gives a number from 0 to n - 1, so n must be above 0. The draws happen in program order:
        // adding or removing one changes the models of the seeds from that point on.
        const auto pick = [&](int n) { return static_cast<int>(rng() % unsigned(n)); };
        FdModel m;
        const int nv = 2 + pick(3);
        for (int i = 0; i < nv; ++i) {
            std::vector<FdValue> d;
            // Each value from -1 to 3 is kept with a chance of two in three, which leaves gaps in
            // the domains. If none is kept, one value is put in, so that no variable starts with
            // an empty domain.
            for (FdValue v = -1; v <= 3; ++v)
                if (pick(3)) d.push_back(v);
            if (d.empty()) d.push_back(pick(3));
            m.add_var("v" + std::to_string(i), d, pick(2));
        }
        for (int k = 0, nc = 1 + pick(4); k < nc; ++k) {
            const int arity = 1 + pick(4);
            std::vector<FdVar> vs;
            std::vector<FdValue> co, u;
            // A variable may be drawn more than once for the same constraint, and a coefficient
            // may be 0, since they run from -2 to 2.
            for (int i = 0; i < arity; ++i) {
                vs.push_back(pick(nv));
                co.push_back(pick(5) - 2);
            }
            const FdRel r = ALL_RELS[pick(6)];
            const std::string o = "c" + std::to_string(k);
            // Between one and six tuples are drawn whichever kind is chosen below. Their values
            // run from -1 to 3, so some can lie outside the domains or repeat.
            std::vector<std::vector<FdValue>> ts(1 + pick(6));
            for (auto& t : ts)
                for (int i = 0; i < arity; ++i)
                    t.push_back(pick(5) - 1);
            std::vector<FdVar> pos, neg;
            // Each variable goes to one side at random; one that was drawn twice can end up on
            // both, which makes the clause hold for any value.
            for (FdVar v : vs)
                (pick(2) ? pos : neg).push_back(v);
            switch (pick(12)) {
            case 0:
                m.linear(co, vs, r, pick(5) - 2, o);
                break;
            case 1:
                // The form x - y = 0 that presolve can unify is given a case of its own, as random
                // coefficients would seldom produce it. The same variable may be drawn twice, and
                // then the constraint says nothing.
                m.linear({1, -1}, {pick(nv), pick(nv)}, FdRel::Eq, 0, o);
                break;
            case 2:
                m.all_different(vs, o);
                break;
            case 3:
                // The two counted values can be equal, and a value can be missing from every
                // domain.
                m.count(vs, {FdValue(pick(4)), FdValue(pick(4) - 1)}, r, pick(4), o);
                break;
            case 4:
                // The Boolean is new for each such constraint. Later constraints draw from the
                // first nv variables, so they never refer to it.
                m.linear_reif(co, vs, r, pick(3) - 1, m.add_bool(""), pick(2), o);
                break;
            case 5:
                // The target can be one of the variables being counted.
                m.count_var(vs, {FdValue(pick(4))}, r, pick(nv), o);
                break;
            case 6:
                m.element(pick(nv), {pick(4), pick(4), pick(4)}, pick(2), pick(nv), o);
                break;
            case 7:
                m.element_var(pick(nv), vs, pick(2), pick(nv), o);
                break;
            case 8:
                m.table(vs, ts, pick(2), o);
                break;
            case 9:
                m.clause(pos, neg, o);
                break;
            case 10:
                m.min_max(vs, pick(2), pick(nv), o);
                break;
            default:
                // The remainder takes the sign of s, so the result depends on more than the last
                // value: (0, 1) gives s = 1 and is refused, while (-1, 1) gives s = -2 and is
                // accepted. The arity is captured by value because the model calls the function
                // after this loop turn has ended.
                m.relation(
                    vs,
                    [arity](const FdValue* x) {
                        FdValue s = 0;
                        for (int i = 0; i < arity; ++i)
                            s = s * 3 + x[i];
                        return s % 3 != 1;
                    },
                    o);
            }
        }
        // One model in three or so also gets a sum with a constant, so that substitution of
        // constants is mixed with the other kinds.
        if (pick(3) == 0) m.linear({1, 1}, {pick(nv), m.constant(pick(3))}, FdRel::Ge, 2, "k");
        // The expected set is found once per model, before compiling; the four settings below must
        // all agree with it.
        const Solutions expected =
            model_solutions(m, [&](const Values& x) { return first_broken(m, x) < 0; });
        for (bool presolve : {true, false})
            for (double tuples : {1e6, 8.0}) {
                CompileLimits limits;
                limits.presolve = presolve;
                limits.max_tuples = tuples;
                // Native nodes wherever they may go on every other seed.
                if (seed % 2) limits.native_above = 0;
                Compiled c;
                std::string error;
                if (!compile(m, limits, c, error)) { // only the low limit refuses
                    // At the limit of 1e6 a refusal fails the test. At 8 tuples it is a valid
                    // outcome, and the loop goes on to the next setting.
                    ASSERT_LT(tuples, 1e6) << "seed " << seed << ": " << error;
                    continue;
                }
                if (c.unsatisfiable) {
                    ASSERT_TRUE(expected.empty()) << "seed " << seed << ": " << c.unsat_reason;
                    continue;
                }
                // Stops at the first mismatch, with the seed and the settings that are needed to
                // repeat it.
                ASSERT_EQ(compiled_solutions(m, c), expected)
                    << "seed " << seed << (presolve ? "" : ", no presolve") << ", max_tuples "
                    << tuples;
            }
    }
}

// Beyond the limits, a constraint is refused by its origin with the figure.
struct Refusal {
    const char* name;
    std::function<void(FdModel&)> build;
    // Applied to the default limits, so a function that does nothing leaves them in force.
    std::function<void(CompileLimits&)> limit;
    std::string expected; // the whole message
};

// Past the bound a linear or all-different constraint is one native node; below it the
// encoding by tuples and pairs stays.
TEST(Compiler, NativeNodesPastTheBound) {
    const auto build = [](FdModel& m) {
        for (int i = 0; i < 4; ++i)
            m.add_var("x" + std::to_string(i), range(0, 9));
        // The coefficients make each assignment a different sum from 0 to 9999, so partial sums
        // cannot merge: two variables already give 100 values, past the limit of 50 set below.
        m.linear({1, 10, 100, 1000}, {0, 1, 2, 3}, FdRel::Ne, 5, "int_lin_ne (m.fzn:7)");
        m.all_different({0, 1, 2}, "all_different_int (m.fzn:8)");
    };
    // Each row gives a bound and the number of native nodes expected. At 1e9 the all-different
    // goes back to its encoding, but the linear constraint stays native because its encoding does
    // not fit the limits.
    const struct {
        double native_above;
        std::size_t linear, all_different;
    } cases[] = {{0, 1, 1}, {25, 1, 1}, {1e9, 1, 0}};
    // (The sum's partial sums pass the domain limit: an encoding refused is larger than any
    // bound. Off, with a bound of infinity, the refusal stays: see the next test.)
    for (const auto& c : cases) {
        FdModel m;
        build(m);
        CompileLimits limits;
        limits.max_domain = 50;
        // The sum has 10^4 assignments, so this limit keeps it from being enumerated and the
        // domain limit above closes the way through partial sums.
        limits.max_tuples = 1000;
        limits.native_above = c.native_above;
        Compiled compiled;
        std::string error;
        ASSERT_TRUE(compile(m, limits, compiled, error)) << error;
        EXPECT_EQ(compiled.problem.linear.size(), c.linear) << c.native_above;
        EXPECT_EQ(compiled.problem.all_different.size(), c.all_different) << c.native_above;
        // The at-most records can come only from the all-different here, so they are present
        // exactly when it is not native.
        EXPECT_EQ(compiled.problem.at_most.empty(), c.all_different == 1) << c.native_above;
    }
}

// Element and min/max likewise: by their labellings that break them, against the bound.
TEST(Compiler, ElementAndMinMaxNodesPastTheBound) {
    const auto build = [](FdModel& m) {
        m.add_var("i", range(0, 99));
        m.add_var("y", range(0, 99));
        std::vector<FdValue> table;
        // As 7 and 100 share no factor, the table holds each value from 0 to 99 once. Each index
        // then fits one y, and 10000 - 100 = 9900 labellings break the constraint.
        for (FdValue k = 0; k < 100; ++k)
            table.push_back((k * 7) % 100);
        m.element(0, table, 0, 1, "array_int_element (m.fzn:3)");
        for (int k = 0; k < 3; ++k)
            m.add_var("x" + std::to_string(k), range(0, 49));
        // Variables 2, 3 and 4 are x0, x1 and x2. Of their 50^3 = 125000 labellings, the 2500 with
        // the right minimum hold and 122500 break the constraint.
        m.min_max({2, 3}, false, 4, "int_min (m.fzn:4)");
        // All 100 entries are x0, so the constraint says x1 = x0 for any index, and 100 * 50 * 49
        // = 245000 labellings break it.
        m.element_var(0, std::vector<FdVar>(100, 2), 0, 3, "array_var_int_element (m.fzn:5)");
    };
    // The middle bound of 20000 lies between the counts: the 9900 of the constant element stay
    // below it and are encoded, while the 122500 and 245000 of the other two pass it and become
    // native nodes. At 0 all three are native, at 1e9 none.
    const struct {
        double native_above;
        std::size_t element, min_max;
    } cases[] = {{0, 2, 1}, {20000, 1, 1}, {1e9, 0, 0}};
    for (const auto& c : cases) {
        FdModel m;
        build(m);
        CompileLimits limits;
        limits.native_above = c.native_above;
        Compiled compiled;
        std::string error;
        ASSERT_TRUE(compile(m, limits, compiled, error)) << error;
        EXPECT_EQ(compiled.problem.element.size(), c.element) << c.native_above;
        EXPECT_EQ(compiled.problem.min_max.size(), c.min_max) << c.native_above;
    }
}

TEST(Compiler, RefusesBeyondTheLimitsByOriginWithTheFigure) {
    // Each entry builds a model that breaks one limit or rule and gives the whole message, so a
    // change to the wording or to the way a figure is estimated has to be made here too.
    const std::vector<Refusal> refusals{
        {"TuplesOfARelation",
         [](FdModel& m) {
             // Four variables of 100 values give 100^4 = 100000000 tuples, the figure in the
             // message.
             for (int i = 0; i < 4; ++i)
                 m.add_var("x" + std::to_string(i), range(0, 99));
             m.relation(
                 {0, 1, 2, 3}, [](const FdValue*) { return false; }, "rel (m.fzn:3)");
         },
         [](CompileLimits&) {},
         "rel (m.fzn:3): would need 100000000 tuples, more than the limit of 1000000"},
        {"DomainOfAPartialSum",
         [](FdModel& m) {
             for (int i = 0; i < 4; ++i)
                 m.add_var("x" + std::to_string(i), range(0, 9));
             // The sum of the first two terms, x0 + 10 * x1, takes 100 different values, which is
             // the figure reported.
             m.linear({1, 10, 100, 1000}, {0, 1, 2, 3}, FdRel::Ne, 5, "int_lin_ne (m.fzn:7)");
         },
         [](CompileLimits& l) {
             l.max_domain = 50;
             l.max_tuples = 1000;
             // An infinite bound turns native nodes off; with a finite one this constraint would
             // compile as a native node, as the test above shows.
             l.native_above = std::numeric_limits<double>::infinity();
         },
         "int_lin_ne (m.fzn:7): an auxiliary variable would need 100 values, more than the "
         "limit of 50"},
        {"Nodes",
         [](FdModel& m) {
             for (int i = 0; i < 5; ++i)
                 m.add_var("x" + std::to_string(i), range(0, 4));
             m.all_different({0, 1, 2, 3, 4}, "all_different_int (m.fzn:2)");
         },
         [](CompileLimits& l) { l.max_nodes = 3; },
         "all_different_int (m.fzn:2): would bring the problem to 5 constraint nodes, more than "
         "the limit of 3"},
        {"Memory",
         [](FdModel& m) {
             m.add_var("x", range(0, 99));
             m.add_var("y", range(0, 99));
             // The limit of 5000 bytes is printed as 5.0 KB, so the message counts 1000 bytes to
             // the KB.
             m.linear({1, 1}, {0, 1}, FdRel::Le, 50, "int_lin_le (m.fzn:4)");
         },
         [](CompileLimits& l) { l.memory_bytes = 5000; },
         "int_lin_le (m.fzn:4): the compiled problem would need at least 6.0 KB of memory, more "
         "than the limit of 5.0 KB"},
        {"DomainOfAVariable",
         [](FdModel& m) {
             m.add_var("x", range(0, 99));
             m.add_var("y", range(0, 99));
             // The domain limit covers the model's own variables as well as auxiliary ones. Both
             // have 100 values, and the message names x, the first.
             m.linear({1, -1}, {0, 1}, FdRel::Ne, 0, "int_ne (m.fzn:5)");
         },
         [](CompileLimits& l) { l.max_domain = 64; },
         "int_ne (m.fzn:5): variable x would need 100 values, more than the limit of 64"},
        {"AVariableTheModelDoesNotHave",
         [](FdModel& m) {
             m.add_var("x", range(0, 3));
             // The model has only variable 0. The builder takes the wrong number without
             // complaint, and compile is where it is reported.
             m.linear({1, 1}, {0, 5}, FdRel::Le, 2, "int_lin_le (m.fzn:9)");
         },
         [](CompileLimits&) {},
         "int_lin_le (m.fzn:9): refers to variable 5, which the model does not have"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        FdModel m;
        r.build(m);
        // The limits start from the defaults for each entry, so one entry's change cannot carry
        // over to the next.
        CompileLimits limits;
        r.limit(limits);
        Compiled compiled;
        std::string error;
        EXPECT_FALSE(compile(m, limits, compiled, error));
        EXPECT_EQ(error, r.expected);
        // A refused compilation must leave no half-built problem behind for the caller.
        EXPECT_TRUE(compiled.problem.domains.empty());
    }
}

} // namespace
