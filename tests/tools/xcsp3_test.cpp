/*
 * Checks the conversion of XCSP3 instances by comparing what a converted problem allows with the
 * meaning of its constraints written out in C++. For small cases, solutions_of lists the solutions
 * of the converted problem, reference_solutions those of the written-out predicate, and the two
 * sets must be equal. Larger fixtures are solved by the engine or the built programs, and
 * values_of turns the labels found into named values for a hand-written checker. The remaining
 * tests compare refusal messages and read the variable map back. Solver labels are indexes into a
 * variable's values, so they mean nothing until they pass through the bindings or the map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "support/variable_map.h"
#include "xcsp3/convert_xcsp3.h"
#include "tools_test_util.h"

namespace {

// An assignment of the instance's variables, by name.
using A = std::map<std::string, long long>;

std::string instance(const std::string& variables, const std::string& constraints,
                     const std::string& type = "CSP") {
    return "<instance format='XCSP3' type='" + type + "'><variables>" + variables +
           "</variables><constraints>" + constraints + "</constraints></instance>";
}

// The instance's variables read from a solution of the converted problem.
A values_of(const Xcsp3Conversion& c, const std::vector<unsigned>& labels) {
    A a;
    for (std::size_t v = 0; v < c.names.size(); ++v) {
        // Names and bindings run in parallel, one entry for each variable of the instance.
        const FdBinding& b = c.bindings[v];
        // A negative csp_var marks a variable with no counterpart in the problem, whose value is
        // fixed. Otherwise the label picks from the list of values: with values 0 and 2, label 1
        // reads as 2. The at() calls throw on a label out of range instead of reading past the
        // end.
        a[c.names[v]] = b.csp_var < 0 ? b.fixed : b.values.at(labels.at(b.csp_var));
    }
    return a;
}

// Every solution of a converted problem (by backtracking over its labels: the problems here
// are tiny), read back as assignments of the instance's variables.
std::set<A> solutions_of(const Xcsp3Conversion& c) {
    // The checks below keep references into this problem, so the conversion must outlive them; it
    // does, as they end with this function.
    const CspProblem& p = c.problem;
    const std::size_t n = p.domains.size();
    // Each record is checked once its last variable has a value.
    std::vector<std::vector<std::function<bool(const std::vector<unsigned>&)>>> checks(n);
    // The table is stored row by row, with the first variable choosing the row. If the second
    // variable has 3 labels, labels 1 and 2 are looked up at 1 * 3 + 2 = 5.
    for (const auto& m : p.matrices)
        checks[std::max(m.first, m.second)].push_back([&m, &p](const std::vector<unsigned>& x) {
            return m.allowed[x[m.first] * p.domains[m.second] + x[m.second]] != 0;
        });
    // A pair forbids two labels together; either of them alone is still allowed.
    for (const auto& f : p.pairs)
        checks[std::max(f.first.var, f.second.var)].push_back([&f](const std::vector<unsigned>& x) {
            return !(x[f.first.var] == f.first.val && x[f.second.var] == f.second.val);
        });
    // An illegal record fails when all its labels hold at once, so it can be judged as soon as its
    // highest-numbered variable is set.
    for (const auto& labels : p.illegal) {
        unsigned last = 0;
        for (const CspLabel& l : labels)
            last = std::max(last, l.var);
        checks[last].push_back([&labels](const std::vector<unsigned>& x) {
            return !std::all_of(labels.begin(), labels.end(),
                                [&](const CspLabel& l) { return x[l.var] == l.val; });
        });
    }
    // Counts the variables whose label is among the listed ones. The comparison with 0 makes a
    // label that is listed twice count once for its variable.
    const auto counted = [](const CspProblem::Cardinality& card, const std::vector<unsigned>& x) {
        unsigned k = 0;
        for (unsigned v : card.vars)
            k += std::count(card.vals.begin(), card.vals.end(), x[v]) > 0;
        return k;
    };
    // The record must name at least one variable, as the largest of them is read to choose where
    // the check goes.
    for (const auto& card : p.at_most)
        checks[*std::max_element(card.vars.begin(), card.vars.end())].push_back(
            [&](const std::vector<unsigned>& x) { return counted(card, x) <= card.bound; });
    for (const auto& card : p.at_least)
        checks[*std::max_element(card.vars.begin(), card.vars.end())].push_back(
            [&](const std::vector<unsigned>& x) { return counted(card, x) >= card.bound; });

    // A variable in no constraint that is left may take any of its values.
    const auto add_free = [&c](const A& bound, std::set<A>& found) {
        // Starts from one assignment and multiplies it by the values of each free variable in
        // turn: two free variables with 3 and 2 values make 6 assignments. With no free variable
        // the one assignment goes in unchanged.
        std::vector<A> all{bound};
        for (std::size_t v = 0; v < c.names.size(); ++v) {
            if (!c.bindings[v].free) continue;
            std::vector<A> more;
            for (const A& a : all)
                for (FdValue value : c.bindings[v].values) {
                    more.push_back(a);
                    more.back()[c.names[v]] = value;
                }
            all.swap(more);
        }
        found.insert(all.begin(), all.end());
    };
    // A set, because label vectors that differ just in the converter's own variables read back as
    // the same assignment of the instance.
    std::set<A> found;
    std::vector<unsigned> x(n, 0);
    std::function<void(std::size_t)> label = [&](std::size_t i) {
        if (i == n) {
            add_free(values_of(c, x), found);
            return;
        }
        // The loop counts in x[i] itself, so the checks see the label being tried. Entries after i
        // may hold leftovers from an earlier branch, but a check filed under i reads no variable
        // beyond i.
        for (x[i] = 0; x[i] < p.domains[i]; ++x[i])
            if (std::all_of(checks[i].begin(), checks[i].end(),
                            [&](const auto& holds) { return holds(x); }))
                label(i + 1);
    };
    label(0);
    return found;
}

// One constraint text paired with its meaning as a predicate. The predicate takes a non-const map
// because it reads with operator[], which adds a missing name with value 0; a misspelt name
// therefore does not fail by itself.
struct SemanticsCase {
    const char* name;
    std::string vars;              // declarations
    std::string constraints;       // what is converted
    std::function<bool(A&)> holds; // the constraints' meaning, written out
};

// Each constraint kind and a few expressions on tiny domains.
const std::string XYZ = "<var id='x'>0..2</var><var id='y'>0..2</var><var id='z'>0..2</var>";
// The elements of these arrays appear in assignments under their full names, such as q[0] or
// m[1][0], and the predicates must spell them that way. Declarations are joined as text, as in XYZ
// + Q.
const std::string Q = "<array id='q' size='[3]'>0..2</array>";
const std::string B = "<array id='b' size='[3]'>0..1</array>";
const std::string M = "<array id='m' size='[2][2]'>0..1</array>";

long long count_of(std::initializer_list<long long> xs, long long v) {
    long long n = 0;
    for (long long x : xs)
        n += x == v;
    return n;
}

// The entries of list[0..n-1] (successors from `start`) that do not point to themselves form
// one cycle of more than one entry (of `size` entries unless size is -1), followed step by step.
bool on_one_cycle(A& a, const std::string& list, int n, long long start, long long size) {
    // Subtracting the start index turns the successors into positions from 0, so the rest of the
    // function need not know where the list counts from.
    std::vector<long long> next;
    for (int i = 0; i < n; ++i)
        next.push_back(a[list + "[" + std::to_string(i) + "]"] - start);
    std::vector<int> moving;
    for (int i = 0; i < n; ++i) {
        // Refused before it is used as an index, since the walk below reads next[at] without a
        // check.
        if (next[i] < 0 || next[i] >= n) return false;
        // An entry that points to itself stays outside the circuit and does not count towards its
        // size.
        if (next[i] != i) moving.push_back(i);
    }
    // Entries that all point to themselves form no circuit, so this is refused even when the size
    // asked for is 0.
    if (moving.empty() || (size >= 0 && static_cast<long long>(moving.size()) != size))
        return false;
    std::set<long long> seen;
    long long at = moving[0];
    do {
        // A repeat before the walk is back at its first entry means that the path ran into a loop
        // or an entry pointing to itself, and never closes.
        if (!seen.insert(at).second) return false;
        at = next[at];
    } while (at != moving[0] && static_cast<std::size_t>(seen.size()) <= moving.size());
    // The walk covers one cycle, so fewer entries seen than moving ones means there is another.
    // Successors 1 0 3 2 have four moving entries, but the walk from 0 returns after two and the
    // list is refused.
    return seen.size() == moving.size();
}

// Builds the table of cases. The name serves in failure messages. A new case needs domains small
// enough to enumerate and at least one solution, since the test that uses the table demands one.
std::vector<SemanticsCase> semantics_cases() {
    return {
        {"extension_supports_with_stars", XYZ,
         "<extension><list>x y z</list><supports>(0,*,1)(2,2,*)(1,0,0)</supports></extension>",
         [](A& a) {
             // A star stands for any value, so the first tuple says nothing of y and the second
             // nothing of z.
             return (a["x"] == 0 && a["z"] == 1) || (a["x"] == 2 && a["y"] == 2) ||
                    (a["x"] == 1 && a["y"] == 0 && a["z"] == 0);
         }},
        {"extension_conflicts", XYZ,
         "<extension><list>x y</list><conflicts>(0,0)(1,2)(2,*)</conflicts></extension>",
         [](A& a) {
             // The conflict (2,*) rules out x = 2 whatever y is, hence the last term with x alone.
             return !((a["x"] == 0 && a["y"] == 0) || (a["x"] == 1 && a["y"] == 2) || a["x"] == 2);
         }},
        {"intension_linear_shape", XYZ, "<intension>eq(add(mul(x,2),neg(y)),sub(z,1))</intension>",
         [](A& a) { return 2 * a["x"] - a["y"] == a["z"] - 1; }},
        {"intension_sum_of_three", XYZ,
         "<intension><function>ge(add(x,y,z),4)</function></intension>",
         [](A& a) { return a["x"] + a["y"] + a["z"] >= 4; }},
        {"intension_div_mod_by_zero_fails", XYZ,
         "<intension>eq(mod(add(x,3),y),div(z,y))</intension>",
         [](A& a) { return a["y"] != 0 && (a["x"] + 3) % a["y"] == a["z"] / a["y"]; }},
        {"intension_logic", XYZ,
         "<intension>or(and(lt(x,y),not(eq(z,1))),imp(ge(x,2),xor(y,z)))</intension>",
         [](A& a) {
             // The implication is written as "not the left side, or the right side", so ge(x,2)
             // turns into x < 2. Used as truth values, integers count as true when not zero: y = 2
             // and z = 1 are both true and their xor is false.
             return (a["x"] < a["y"] && a["z"] != 1) ||
                    (a["x"] < 2 || ((a["y"] != 0) != (a["z"] != 0)));
         }},
        {"intension_if_dist_min_max_abs_in", XYZ,
         "<intension>if(gt(x,0),in(dist(y,z),set(0,2)),eq(max(y,z),min(abs(sub(y,2)),x)))"
         "</intension>",
         [](A& a) {
             const long long d = a["y"] > a["z"] ? a["y"] - a["z"] : a["z"] - a["y"];
             if (a["x"] > 0) return d == 0 || d == 2;
             // This branch is reached with x = 0, which makes the minimum 0 and so leaves just y =
             // z = 0.
             return std::max(a["y"], a["z"]) == std::min(std::abs(a["y"] - 2), a["x"]);
         }},
        {"intension_iff_ne_le", XYZ, "<intension>iff(ne(x,y),le(z,1))</intension>",
         [](A& a) { return (a["x"] != a["y"]) == (a["z"] <= 1); }},
        {"allDifferent", XYZ, "<allDifferent>x y z</allDifferent>",
         [](A& a) { return a["x"] != a["y"] && a["x"] != a["z"] && a["y"] != a["z"]; }},
        {"allDifferent_except", XYZ,
         "<allDifferent><list>x y z</list><except>0</except></allDifferent>",
         [](A& a) {
             // Two variables may be equal if they share the excepted value 0. Looking at u is
             // enough, since the second test matters when both are equal.
             const auto d = [](long long u, long long v) { return u != v || u == 0; };
             return d(a["x"], a["y"]) && d(a["x"], a["z"]) && d(a["y"], a["z"]);
         }},
        {"sum_coeffs", XYZ,
         "<sum><list>x y z</list><coeffs>2 -1 1</coeffs><condition>(le,1)</condition></sum>",
         [](A& a) { return 2 * a["x"] - a["y"] + a["z"] <= 1; }},
        {"sum_equals_a_variable", XYZ, "<sum><list>x y</list><condition>(eq,z)</condition></sum>",
         [](A& a) { return a["x"] + a["y"] == a["z"]; }},
        {"sum_in_a_range", XYZ, "<sum><list>x y</list><condition>(in,1..2)</condition></sum>",
         [](A& a) { return a["x"] + a["y"] >= 1 && a["x"] + a["y"] <= 2; }},
        {"sum_ne", XYZ, "<sum><list>x y z</list><condition>(ne,2)</condition></sum>",
         [](A& a) { return a["x"] + a["y"] + a["z"] != 2; }},
        {"count_constant", XYZ,
         "<count><list>x y z</list><values>0 1</values><condition>(eq,2)</condition></count>",
         [](A& a) {
             // A variable has one value, so the counts for 0 and for 1 can be added without
             // counting any variable twice.
             return count_of({a["x"], a["y"], a["z"]}, 0) + count_of({a["x"], a["y"], a["z"]}, 1) ==
                    2;
         }},
        {"count_variable", XYZ,
         "<count><list>x y</list><values>2</values><condition>(ge,z)</condition></count>",
         [](A& a) {
             // The bound is itself a variable: z = 0 accepts every x and y, while z = 2 needs both
             // to be 2.
             return count_of({a["x"], a["y"]}, 2) >= a["z"];
         }},
        {"nValues", XYZ, "<nValues><list>x y z</list><condition>(eq,2)</condition></nValues>",
         [](A& a) {
             return std::set<long long>{a["x"], a["y"], a["z"]}.size() == 2;
         }},
        {"cardinality_ranges", XYZ,
         "<cardinality><list>x y z</list><values>0 1</values><occurs>1 0..1</occurs>"
         "</cardinality>",
         [](A& a) {
             // Value 0 must occur once and value 1 at most once. Value 2 is not listed and the
             // list is not closed, so it may occur freely.
             return count_of({a["x"], a["y"], a["z"]}, 0) == 1 &&
                    count_of({a["x"], a["y"], a["z"]}, 1) <= 1;
         }},
        {"cardinality_closed_variable", XYZ,
         "<cardinality><list>x y</list><values closed='true'>0 2</values><occurs>z 1</occurs>"
         "</cardinality>",
         [](A& a) {
             // The closed list bars the unlisted value 1. As exactly one of the two variables is
             // 2, the other must be 0, and z can be nothing but 1.
             return count_of({a["x"], a["y"]}, 0) == a["z"] && count_of({a["x"], a["y"]}, 2) == 1 &&
                    a["x"] != 1 && a["y"] != 1;
         }},
        {"element_variables", XYZ,
         "<element><list startIndex='1'>x y</list><index>z</index><value>x</value></element>",
         [](A& a) { return a["z"] == 1 || (a["z"] == 2 && a["y"] == a["x"]); }},
        {"element_constants", XYZ,
         "<element><list>2 0 1</list><index>x</index><value>y</value></element>",
         [](A& a) {
             // The domain of x is 0..2, the very indexes of the list, so this lookup needs no
             // range test.
             return a["y"] == std::vector<long long>{2, 0, 1}[a["x"]];
         }},
        {"element_without_index_variable", XYZ,
         "<element><list>x y</list><value>z</value></element>",
         [](A& a) { return a["z"] == a["x"] || a["z"] == a["y"]; }},
        {"element_without_index_constant", XYZ,
         "<element><list>x 2 y</list><value>1</value></element>",
         [](A& a) { return a["x"] == 1 || a["y"] == 1; }},
        {"element_constant_value_start_index", XYZ,
         "<element><list startIndex='1'>x y z</list><index>x</index><value>2</value></element>",
         [](A& a) {
             // Here x is both the index and an entry. Counting from 1, x = 0 is no index, x = 1
             // picks x itself, which is not 2, and x = 2 picks y. What is left is x = 2 and y = 2
             // with z free.
             const long long list[3] = {a["x"], a["y"], a["z"]};
             return a["x"] >= 1 && list[a["x"] - 1] == 2;
         }},
        {"element_condition", XYZ,
         "<element><list>x y</list><index>z</index><condition>(gt,1)</condition></element>",
         [](A& a) {
             const long long list[2] = {a["x"], a["y"]};
             // An index past the end makes the constraint false. The range test has to come first,
             // as z may be 2 and the array has two entries.
             return a["z"] < 2 && list[a["z"]] > 1;
         }},
        {"element_without_index_condition_range", XYZ,
         "<element><list>x y</list><condition>(in,1..1)</condition></element>",
         [](A& a) { return a["x"] == 1 || a["y"] == 1; }},
        {"element_matrix_written", XYZ,
         "<element><matrix startRowIndex='1'>(x,y)(z,2)</matrix><index>x y</index>"
         "<value>z</value></element>",
         [](A& a) {
             // Rows count from 1 and columns from 0, so x = 2, y = 1 picks the constant 2 in the
             // lower right corner. The tests on x and y come before the lookup to keep it inside
             // the matrix.
             const long long m[2][2] = {{a["x"], a["y"]}, {a["z"], 2}};
             return a["x"] >= 1 && a["y"] < 2 && m[a["x"] - 1][a["y"]] == a["z"];
         }},
        {"element_matrix_array", XYZ + M,
         "<element><matrix>m[][]</matrix><index>x y</index><value>1</value></element>",
         [](A& a) {
             // The matrix is 2 by 2 while x and y reach 2; such an index makes the constraint
             // false, and the tests keep a name like m[2][0] from being looked up.
             return a["x"] < 2 && a["y"] < 2 &&
                    a["m[" + std::to_string(a["x"]) + "][" + std::to_string(a["y"]) + "]"] == 1;
         }},
        {"minimum_variable", XYZ,
         "<minimum><list>x y</list><condition>(eq,z)</condition></minimum>",
         [](A& a) { return std::min(a["x"], a["y"]) == a["z"]; }},
        {"maximum_constant", XYZ,
         "<maximum><list>x y z</list><condition>(le,1)</condition></maximum>",
         [](A& a) {
             return std::max({a["x"], a["y"], a["z"]}) <= 1;
         }},
        {"ordered", XYZ, "<ordered><list>x y z</list><operator>le</operator></ordered>",
         [](A& a) { return a["x"] <= a["y"] && a["y"] <= a["z"]; }},
        {"allEqual", XYZ, "<allEqual>x y z</allEqual>",
         [](A& a) { return a["x"] == a["y"] && a["y"] == a["z"]; }},
        {"instantiation", XYZ,
         "<instantiation><list>x y</list><values>1 2</values></instantiation>",
         [](A& a) { return a["x"] == 1 && a["y"] == 2; }},
        {"regular", XYZ,
         "<regular><list>x y z</list><transitions>(a,0,a)(a,1,b)(b,0,b)(b,2,a)</transitions>"
         "<start>a</start><final>b</final></regular>",
         [](A& a) {
             // Follows the automaton by hand. The values 1 2 1 go from a to b to a to b and are
             // accepted; a value with no transition from the current state, such as 2 in state a,
             // rejects at once.
             char s = 'a';
             for (long long v : {a["x"], a["y"], a["z"]}) {
                 if (s == 'a' && v == 0)
                     s = 'a';
                 else if (s == 'a' && v == 1)
                     s = 'b';
                 else if (s == 'b' && v == 0)
                     s = 'b';
                 else if (s == 'b' && v == 2)
                     s = 'a';
                 else
                     return false;
             }
             return s == 'b';
         }},
        {"mdd", XYZ,
         "<mdd><list>x y</list><transitions>(r,0,n1)(r,1,n2)(n1,2,t)(n2,0,t)(n2,1,t)"
         "</transitions></mdd>",
         [](A& a) { return (a["x"] == 0 && a["y"] == 2) || (a["x"] == 1 && a["y"] <= 1); }},
        {"channel_one_list", Q, "<channel>q[]</channel>",
         [](A& a) {
             // The list must be its own inverse: 1 0 2 passes, but 1 2 0 fails because q[0] is 1
             // while q[1] is not 0.
             for (int i = 0; i < 3; ++i)
                 for (int j = 0; j < 3; ++j)
                     if ((a["q[" + std::to_string(i) + "]"] == j) !=
                         (a["q[" + std::to_string(j) + "]"] == i))
                         return false;
             return true;
         }},
        {"channel_two_lists", XYZ + Q,
         "<channel><list>x y</list><list startIndex='1'>q[0..1]</list></channel>",
         [](A& a) {
             // x, y index q[0..1] from 1; q[0], q[1] index x, y from 0.
             const long long X[2] = {a["x"], a["y"]}, Y[2] = {a["q[0]"], a["q[1]"]};
             // Values that are no index into the other list are refused before the lists are
             // compared. For instance, x = 2, y = 1, q[0] = 1 and q[1] = 0 satisfy both
             // directions.
             for (int i = 0; i < 2; ++i)
                 if (X[i] < 1 || X[i] > 2 || Y[i] > 1) return false;
             for (int i = 0; i < 2; ++i)
                 for (int j = 0; j < 2; ++j)
                     if ((X[i] == j + 1) != (Y[j] == i)) return false;
             return true;
         }},
        {"channel_value", XYZ + B, "<channel><list>b[]</list><value>x</value></channel>",
         [](A& a) {
             // Exactly the entry at position x is 1: x = 2 requires b to be 0 0 1.
             for (int i = 0; i < 3; ++i)
                 if ((a["b[" + std::to_string(i) + "]"] == 1) != (a["x"] == i)) return false;
             return true;
         }},
        {"group_of_intensions", XYZ,
         "<group><intension>lt(%0,%1)</intension><args>x y</args><args>y z</args></group>",
         [](A& a) { return a["x"] < a["y"] && a["y"] < a["z"]; }},
        {"group_with_whole_arrays",
         "<array id='x' size='[2]'>0..2</array><var id='y'>0..2</var>"
         "<var id='z'>0..2</var>" +
             Q,
         "<group><allDifferent>%...</allDifferent><args>q[1..2] z</args><args>x[] y</args>"
         "</group>",
         [](A& a) {
             // Each <args> makes a constraint of its own, so nothing relates q to x or z to y.
             // Note that x is an array in this case, not the variable of XYZ.
             return a["q[1]"] != a["q[2]"] && a["q[1]"] != a["z"] && a["q[2]"] != a["z"] &&
                    a["x[0]"] != a["x[1]"] && a["x[0]"] != a["y"] && a["x[1]"] != a["y"];
         }},
        {"group_with_the_rest", XYZ,
         "<group><sum><list>%...</list><condition>(eq,%0)</condition></sum>"
         "<args>z x y</args></group>",
         [](A& a) { return a["z"] == a["x"] + a["y"]; }},
        {"extension_with_a_repeated_variable", XYZ,
         "<extension><list>x x y</list><conflicts>(0,1,0)(1,1,2)</conflicts></extension>",
         [](A& a) { return !(a["x"] == 1 && a["y"] == 2); }},
        {"block", XYZ,
         "<block class='symmetry'><allEqual>x y</allEqual><intension>ne(y,z)</intension></block>",
         [](A& a) { return a["x"] == a["y"] && a["y"] != a["z"]; }},
        // The forms of the format as public instances write them.
        {"group_with_compact_lists_in_args", XYZ + Q,
         "<group><intension>lt(%0,%1)</intension><args>q[0..1]</args><args>q[1] q[2]</args>"
         "</group>",
         [](A& a) { return a["q[0]"] < a["q[1]"] && a["q[1]"] < a["q[2]"]; }},
        {"group_with_a_matrix_row_in_args", M + XYZ,
         "<group><sum><list>%...</list><condition>(eq,%0)</condition></sum>"
         "<args>x m[1][]</args></group>",
         [](A& a) { return a["x"] == a["m[1][0]"] + a["m[1][1]"]; }},
        {"instantiation_with_compact_values", Q,
         "<instantiation><list>q[]</list><values>1x2 0</values></instantiation>",
         [](A& a) { return a["q[0]"] == 1 && a["q[1]"] == 1 && a["q[2]"] == 0; }},
        {"lex_lists", XYZ + Q,
         "<lex><list>q[0] q[1]</list><list>x y</list><operator>lt</operator></lex>",
         [](A& a) {
             // Pairs compare in lexicographic order, the second entries deciding when the first
             // are equal, which is the order wanted here.
             return std::make_pair(a["q[0]"], a["q[1]"]) < std::make_pair(a["x"], a["y"]);
         }},
        {"lex_matrix_ge", M, "<lex><matrix>m[][]</matrix><operator>ge</operator></lex>",
         [](A& a) {
             // For a matrix the order holds both between the rows, compared first, and between the
             // columns, compared second.
             return std::make_pair(a["m[0][0]"], a["m[0][1]"]) >=
                        std::make_pair(a["m[1][0]"], a["m[1][1]"]) &&
                    std::make_pair(a["m[0][0]"], a["m[1][0]"]) >=
                        std::make_pair(a["m[0][1]"], a["m[1][1]"]);
         }},
        {"allDifferent_matrix", M,
         "<allDifferent><matrix>(m[0][0],m[0][1])(m[1][0],m[1][1])"
         "</matrix></allDifferent>",
         [](A& a) {
             // Rows and columns must each differ, but diagonals are not compared. On the values 0
             // and 1 this leaves the two matrices whose diagonal entries are equal and whose other
             // two hold the other value.
             return a["m[0][0]"] != a["m[0][1]"] && a["m[1][0]"] != a["m[1][1]"] &&
                    a["m[0][0]"] != a["m[1][0]"] && a["m[0][1]"] != a["m[1][1]"];
         }},
        {"allDifferent_lists", XYZ + B,
         "<allDifferent><list>x y</list><list>b[0] b[1]</list><list>z b[2]</list>"
         "</allDifferent>",
         [](A& a) {
             // Lists are compared as whole tuples, so two of them are different as soon as one
             // position differs.
             const auto p = [&](const char* u, const char* v) {
                 return std::make_pair(a[u], a[v]);
             };
             return p("x", "y") != p("b[0]", "b[1]") && p("x", "y") != p("z", "b[2]") &&
                    p("b[0]", "b[1]") != p("z", "b[2]");
         }},
        {"domains_per_element",
         "<array id='d' size='[3]'><domain for='d[0]'>0 2</domain><domain for='d[1..2]'>1 2"
         "</domain></array>",
         "<intension>ne(d[0],d[1])</intension>",
         [](A& a) {
             // The declared domains are repeated in the predicate because the reference
             // enumeration takes them from the converter too. A domain read too wide would
             // otherwise go unnoticed on both sides.
             return (a["d[0]"] == 0 || a["d[0]"] == 2) && a["d[1]"] >= 1 && a["d[2]"] >= 1 &&
                    a["d[0]"] != a["d[1]"];
         }},
        {"slide", Q, "<slide><list collect='2'>q[]</list><intension>ne(%0,%1)</intension></slide>",
         [](A& a) { return a["q[0]"] != a["q[1]"] && a["q[1]"] != a["q[2]"]; }},
        {"slide_circular_with_offset", Q,
         "<slide circular='true'><list offset='1' collect='2'>q[]</list>"
         "<intension>lt(%0,add(%1,1))</intension></slide>",
         [](A& a) {
             // The windows are (q[0],q[1]), (q[1],q[2]) and, going round, (q[2],q[0]). Below "plus
             // one" is the same as "at most" for integers, and the three together force equal
             // values.
             return a["q[0]"] <= a["q[1]"] && a["q[1]"] <= a["q[2]"] && a["q[2]"] <= a["q[0]"];
         }},
        {"clause", B, "<clause><list>b[0] not(b[1]) b[2]</list></clause>",
         [](A& a) { return a["b[0]"] == 1 || a["b[1]"] == 0 || a["b[2]"] == 1; }},
        {"sum_over_expressions", XYZ,
         "<sum><list>mul(x,2) eq(y,z)</list><coeffs>1 3</coeffs><condition>(ge,4)</condition>"
         "</sum>",
         [](A& a) { return 2 * a["x"] + 3 * (a["y"] == a["z"]) >= 4; }},
        {"in_with_variables", XYZ, "<intension>in(x,set(y,add(z,1)))</intension>",
         [](A& a) { return a["x"] == a["y"] || a["x"] == a["z"] + 1; }},
        {"ordered_with_lengths", XYZ,
         "<ordered><list>x y z</list><lengths>1 0</lengths><operator>le</operator></ordered>",
         [](A& a) { return a["x"] + 1 <= a["y"] && a["y"] <= a["z"]; }},
        {"nValues_except", XYZ,
         "<nValues><list>x y z</list><except>0</except><condition>(eq,1)</condition></nValues>",
         [](A& a) {
             std::set<long long> v{a["x"], a["y"], a["z"]};
             // Zeros are dropped before counting, so 0 0 0 has no value left and is refused, while
             // 0 2 2 has one and passes.
             v.erase(0);
             return v.size() == 1;
         }},
        {"stretch", Q,
         "<stretch><list>q[]</list><values>0 1 2</values><widths>2..3 1..1 1..3</widths>"
         "</stretch>",
         [](A& a) {
             // runs of 0 of length 2 or 3, of 1 of length 1, of 2 of any length
             std::vector<std::pair<long long, int>> runs;
             // Splits the list into runs of equal values with their lengths: 0 0 1 becomes
             // (0,2)(1,1).
             for (int i = 0; i < 3; ++i) {
                 const long long v = a["q[" + std::to_string(i) + "]"];
                 if (!runs.empty() && runs.back().first == v)
                     ++runs.back().second;
                 else
                     runs.push_back({v, 1});
             }
             // Upper bounds of 3 need no test, as the list has three entries. So 0 0 1 passes, and
             // 0 1 1 fails on both of its runs.
             for (const auto& r : runs)
                 if ((r.first == 0 && r.second < 2) || (r.first == 1 && r.second != 1))
                     return false;
             return true;
         }},
        {"stretch_patterns", Q,
         "<stretch><list>q[]</list><values>0 1 2</values><widths>1..3 1..3 1..3</widths>"
         "<patterns>(0,1)(1,2)</patterns></stretch>",
         [](A& a) {
             // Patterns restrict the change from one run to the next, and equal neighbours belong
             // to the same run. Thus 0 0 1 passes and 0 2 2 fails, as (0,2) is no pattern.
             for (int i = 0; i < 2; ++i) {
                 const long long u = a["q[" + std::to_string(i) + "]"],
                                 v = a["q[" + std::to_string(i + 1) + "]"];
                 if (u != v && !((u == 0 && v == 1) || (u == 1 && v == 2))) return false;
             }
             return true;
         }},
        // Symbols are coded 0, 1, ... in order of first appearance: red 0, green 1, blue 2.
        {"symbolic_variables_and_values",
         "<var id='s' type='symbolic'>red green blue</var><var id='t' as='s'/>",
         "<extension><list>s t</list><supports>(red,green)(blue,blue)(green,red)</supports>"
         "</extension><intension>ne(s,green)</intension>",
         [](A& a) { return (a["s"] == 0 && a["t"] == 1) || (a["s"] == 2 && a["t"] == 2); }},
        {"noOverlap", XYZ, "<noOverlap><origins>x y</origins><lengths>2 1</lengths></noOverlap>",
         [](A& a) { return a["x"] + 2 <= a["y"] || a["y"] + 1 <= a["x"]; }},
        {"noOverlap_two_dimensions_with_a_variable_length", XYZ + B,
         "<noOverlap><origins>(x,b[0])(y,b[1])</origins><lengths>(1,1)(z,1)</lengths>"
         "</noOverlap>",
         [](A& a) {
             if (a["z"] == 0) return true; // zeroIgnored
             // Two boxes are apart when one ends before the other begins along at least one axis.
             // The first two terms test the x and y origins, with lengths 1 and z, and the last
             // two test b with length 1.
             return a["x"] + 1 <= a["y"] || a["y"] + a["z"] <= a["x"] ||
                    a["b[0]"] + 1 <= a["b[1]"] || a["b[1]"] + 1 <= a["b[0]"];
         }},
        {"cumulative", XYZ,
         "<cumulative><origins>x y z</origins><lengths>2 1 1</lengths><heights>1 2 1</heights>"
         "<condition>(le,2)</condition></cumulative>",
         [](A& a) {
             // The latest start is 2 and the longest task lasts 2, so nothing runs at time 4 or
             // later and these four moments are enough.
             for (long long t = 0; t < 4; ++t) {
                 long long load = 0;
                 load += (a["x"] <= t && t < a["x"] + 2) * 1;
                 load += (a["y"] == t) * 2;
                 load += (a["z"] == t) * 1;
                 // The second task fills the capacity of 2 alone, so any other task at the same
                 // moment breaks the limit: x = 0 and y = 0 give a load of 3.
                 if (load > 2) return false;
             }
             return true;
         }},
        {"circuit", Q, "<circuit>q[]</circuit>",
         [](A& a) { return on_one_cycle(a, "q", 3, 0, -1); }},
        {"circuit_start_index_size_variable",
         "<array id='c' size='[4]'>1..4</array><var id='s'>0..4</var>",
         "<circuit><list startIndex='1'>c[]</list><size>s</size></circuit>",
         [](A& a) { return on_one_cycle(a, "c", 4, 1, a["s"]); }},
        {"circuit_size_constant", "<array id='c' size='[4]'>0..3</array>",
         "<circuit><list>c[]</list><size>2</size></circuit>",
         [](A& a) { return on_one_cycle(a, "c", 4, 0, 2); }},
        {"precedence", XYZ, "<precedence><list>x y z</list><values>2 0</values></precedence>",
         [](A& a) {
             // 0 only after a 2.
             const long long list[3] = {a["x"], a["y"], a["z"]};
             // The search covers the entries before position i and returns list + i when there is
             // no 2 among them. For i = 0 that range is empty, so a list starting with 0 is
             // refused.
             for (int i = 0; i < 3; ++i)
                 if (list[i] == 0 && std::find(list, list + i, 2) == list + i) return false;
             return true;
         }},
        {"precedence_covered_all_values", XYZ,
         "<precedence><list>x y z</list><values covered='true'>0 1 2</values></precedence>",
         [](A& a) { return a["x"] == 0 && a["y"] == 1 && a["z"] == 2; }},
    };
}

// Every assignment of the declared domains that the written-out meaning accepts.
std::set<A> reference_solutions(const SemanticsCase& c) {
    // Converting the declarations with no constraints yields the names and domains to enumerate,
    // without a second XML reader in the test.
    Xcsp3Conversion declared;
    std::string error;
    EXPECT_TRUE(convert_xcsp3(instance(c.vars, ""), "t.xml", declared, error)) << error;
    std::set<A> found;
    A a;
    std::function<void(std::size_t)> assign = [&](std::size_t i) {
        if (i == declared.names.size()) {
            // The predicate may add names to the map it is given, so it works on a copy and the
            // assignment stored keeps exactly the declared variables.
            A copy = a;
            if (c.holds(copy)) found.insert(a);
            return;
        }
        // Values are overwritten in place from one step to the next, so nothing needs undoing when
        // the recursion returns.
        for (long long v : declared.bindings[i].values) {
            a[declared.names[i]] = v;
            assign(i + 1);
        }
    };
    assign(0);
    return found;
}

// Comparing whole sets catches errors both ways: a solution the conversion lost and one it wrongly
// lets in.
TEST(Xcsp3Conversion, EachKindConvertsToExactlyTheSolutionsItMeans) {
    for (const SemanticsCase& c : semantics_cases()) {
        Xcsp3Conversion conv;
        std::string error;
        ASSERT_TRUE(convert_xcsp3(instance(c.vars, c.constraints), "t.xml", conv, error))
            << c.name << ": " << error;
        const std::set<A> expected = reference_solutions(c);
        // Without this, a case whose predicate accepts nothing would agree with a conversion that
        // has no solution at all.
        EXPECT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(solutions_of(conv), expected) << c.name;
    }
}

// The constraints of mixed_extension_and_count.xml, written out by hand as the check.
bool satisfies_mixed_fixture(A a) {
    // Pairs allowed for x and q[0]. With x = 2 excluded next and q[0] = 3 excluded in the last
    // line, (-1,0) is the one pair that survives.
    const std::set<std::pair<long long, long long>> x_q0 = {{-1, 0}, {2, 1}, {2, 2}, {5, 3}};
    const std::set<std::vector<long long>> latin = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}, {1, 1, 1}};
    if (!x_q0.count({a["x"], a["q[0]"]}) || a["x"] == 2) return false;
    // Just neighbours in q must differ, so 0 1 0 2 passes this step.
    for (int i = 0; i < 3; ++i)
        if (a["q[" + std::to_string(i) + "]"] == a["q[" + std::to_string(i + 1) + "]"])
            return false;
    if (!latin.count({a["m[0][0]"], a["m[0][1]"], a["m[1][0]"]})) return false;
    if (a["m[1][1]"] == 1 && a["m[0][0]"] == 1) return false;
    if (a["m[1][1]"] == 3 && a["q[3]"] == 0) return false;
    // The counting constraints: at most two entries of q may be 0 or 1, and the matrix needs at
    // least one 1.
    int small_q = 0, ones = 0;
    for (int i = 0; i < 4; ++i)
        small_q += a["q[" + std::to_string(i) + "]"] <= 1;
    for (const char* m : {"m[0][0]", "m[0][1]", "m[1][0]", "m[1][1]"})
        ones += a[m] == 1;
    return small_q <= 2 && ones >= 1 && a["q[0]"] != 3 && a["q[1]"] != 3;
}

Xcsp3Conversion convert_fixture(const char* name) {
    // A failed conversion is recorded as a test failure, yet the conversion object is still
    // returned, so callers go on with whatever it holds.
    Xcsp3Conversion c;
    std::string error;
    EXPECT_TRUE(convert_xcsp3(read_whole(fixture(name)), name, c, error)) << error;
    return c;
}

TEST(Xcsp3Conversion, EngineSolutionsReadBackSatisfyTheOriginalConstraints) {
    const Xcsp3Conversion c = convert_fixture("mixed_extension_and_count.xml");
    VORIX net;
    ASSERT_TRUE(load_problem(net, c.problem)) << net.load_error;
    // The same loaded network is used for all the models in turn, each starting its own runs
    // through solve().
    for (Model model : ALL_MODELS) {
        const std::vector<unsigned> labels = solve(net, model);
        // Empty labels mean that none of the seeds tried by solve() reached a solution, and there
        // would be nothing for values_of to read.
        ASSERT_FALSE(labels.empty()) << "model " << model_name(model);
        EXPECT_TRUE(satisfies_mixed_fixture(values_of(c, labels))) << labels_string(labels);
    }
    // And the check is strict: an assignment that breaks one count is caught.
    A bad = {{"x", -1},      {"q[0]", 0},    {"q[1]", 1},    {"q[2]", 0},   {"q[3]", 2},
             {"m[0][0]", 1}, {"m[0][1]", 2}, {"m[1][0]", 3}, {"m[1][1]", 2}};
    // Here q is 0 1 0 2, with three entries of at most 1 where two are allowed. Everything else
    // holds, as changing q[2] to 3 is enough to make the assignment pass.
    EXPECT_FALSE(satisfies_mixed_fixture(bad));
    bad["q[2]"] = 3;
    EXPECT_TRUE(satisfies_mixed_fixture(bad));
}

long long at(A& a, const std::string& array, int i) {
    return a[array + "[" + std::to_string(i) + "]"];
}

bool latin_square(A& a) {
    const auto x = [&](int i, int j) {
        return a["x[" + std::to_string(i) + "][" + std::to_string(j) + "]"];
    };
    // One loop covers rows and columns: the first comparison takes two cells of row i, the second
    // two cells of column i.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = j + 1; k < 4; ++k)
                if (x(i, j) == x(i, k) || x(j, i) == x(k, i)) return false;
    int fours = 0;
    for (int i = 0; i < 4; ++i)
        fours += x(i, i) == 4;
    // Besides the Latin square itself, three cells are given, one cell must be smaller than
    // another, and at most one 4 may lie on the main diagonal.
    return x(0, 0) == 1 && x(1, 2) == 3 && x(3, 1) == 2 && x(3, 3) < x(0, 3) && fours <= 1;
}

bool two_machines(A& a) {
    // The durations of the four jobs. They add up to 8 while all must end by 6, so one machine
    // cannot take them all.
    const long long d[4] = {2, 3, 1, 2};
    long long cost = 0, on_1 = 0;
    for (int i = 0; i < 4; ++i) {
        if (at(a, "e", i) != at(a, "s", i) + d[i] || at(a, "e", i) > 6) return false;
        if (at(a, "c", i) != (at(a, "m", i) ? 5 : 3)) return false;
        cost += at(a, "c", i);
        on_1 += at(a, "m", i);
        // Two jobs on the same machine clash when each ends after the other starts; ending exactly
        // when the next begins is allowed.
        for (int j = i + 1; j < 4; ++j)
            if (at(a, "m", i) == at(a, "m", j) && at(a, "e", i) > at(a, "s", j) &&
                at(a, "e", j) > at(a, "s", i))
                return false;
    }
    // The cost is 3 for a job on machine 0 and 5 on machine 1, that is 12 plus 2 for each job on
    // machine 1. A limit of 14 and at least one such job leave exactly one there.
    return at(a, "e", 0) <= at(a, "s", 1) && at(a, "e", 2) <= at(a, "s", 3) && cost <= 14 &&
           on_1 >= 1 && on_1 <= 3;
}

bool queens_channel(A& a) {
    for (int i = 0; i < 5; ++i) {
        // The array p must be the inverse of q: if q[i] is 3, then p[3] has to be i.
        if (at(a, "p", static_cast<int>(at(a, "q", i))) != i) return false;
        for (int j = i + 1; j < 5; ++j)
            if (at(a, "q", i) == at(a, "q", j) || std::abs(at(a, "q", i) - at(a, "q", j)) == j - i)
                return false;
    }
    // Not needed for the queens themselves; it narrows the solutions to those where q starts no
    // higher than its inverse does.
    return at(a, "q", 0) <= at(a, "p", 0);
}

bool shift_rota(A& a) {
    int nights = 0, off = 0, load = 0;
    std::set<long long> kinds;
    for (int i = 0; i < 7; ++i) {
        const long long s = at(a, "d", i);
        // At this point nights still holds the length of the run of 2s that ended the day before,
        // so the test must come before the update. The values 2 1 are refused, while 2 0 1 is
        // allowed.
        if (s == 1 && nights > 0) return false;
        nights = s == 2 ? nights + 1 : 0;
        if (nights > 2) return false;
        off += s == 0;
        load += static_cast<int>(s);
        kinds.insert(s);
    }
    // Over the seven days, the first must be 1, at least two must be 0, all three values must
    // occur and their sum must reach 7.
    return at(a, "d", 0) == 1 && off >= 2 && kinds.size() == 3 && load >= 7;
}

// The road a user takes: cspconv, then vorix-batch, then the solution read back.
TEST(Xcsp3Conversion, HandWrittenModelsAreConvertedAndSolvedByVorixBatch) {
    // Pairs each fixture with the checker that knows its constraints; the checkers take a
    // non-const map because they read it with operator[].
    const struct {
        const char* name;
        bool (*check)(A&);
    } models[] = {{"latin_square.xml", latin_square},
                  {"two_machines.xml", two_machines},
                  {"queens_channel.xml", queens_channel},
                  {"shift_rota.xml", shift_rota}};
    Scratch dir;
    for (const auto& m : models) {
        const std::string csp = dir / (std::string(m.name) + ".csp");
        const Outcome conv =
            run_command(std::string(CSPCONV) + " --from xcsp3 " + fixture(m.name) + " -o " + csp);
        // Each step feeds the next, so a failed conversion or an unsolved problem ends the test
        // here instead of giving confusing errors later.
        ASSERT_EQ(conv.status, 0) << m.name << ": " << conv.err;
        const Outcome solved =
            run_command(std::string(VORIX_BATCH) + " --max-cycles 300000 " + csp);
        ASSERT_EQ(solved.out.rfind("solved=1 ", 0), 0u) << m.name << ": " << solved.out;
        // Skips the seven characters of "labels=" and reads numbers until something else follows.
        std::istringstream labels_text(solved.out.substr(solved.out.find("labels=") + 7));
        std::vector<unsigned> labels;
        for (unsigned v; labels_text >> v;)
            labels.push_back(v);
        // The conversion is deterministic: the same problem, with its bindings, in process.
        const Xcsp3Conversion c = convert_fixture(m.name);
        // Checked before values_of, which throws when a label it needs is absent.
        ASSERT_EQ(labels.size(), c.problem.domains.size()) << m.name;
        A a = values_of(c, labels);
        EXPECT_TRUE(m.check(a)) << m.name << ": " << labels_string(labels);
        // The map is expected beside the problem, under the same name with .map added. What is
        // checked here is that --map-back accepts the labels, since the values themselves were
        // checked above.
        const Outcome back = run_command(std::string(CSPCONV) + " --map-back " + csp +
                                         ".map --labels \"" + labels_string(labels) + "\"");
        EXPECT_EQ(back.status, 0) << back.err;
    }
}

// An instance and the complete error it must give. The unnamed namespace keeps this type apart
// from the Refusal in refusals_test.cpp, which has other fields.
struct Refusal {
    std::string xml;
    std::string message;
};

TEST(Xcsp3Conversion, WhatIsNotReadIsRefusedByNameAndPlace) {
    const std::string xy = "<var id='x'>0..2</var><var id='y'>0..2</var>";
    // With values up to 99, a product of ten factors can reach about 9.0e19, past the 64-bit limit
    // of about 9.2e18, while nine factors would still fit. The case that uses this array therefore
    // multiplies ten.
    const std::string big = "<array id='b' size='[4]'>0..99</array>";
    std::vector<Refusal> cases = {
        {instance(xy, "", "WCSP"), "t.xml: instances of type \"WCSP\" are not supported (CSP is)"},
        {"<instance type='COP'><variables>" + xy +
             "</variables><objectives><minimize id='o'>x</minimize></objectives></instance>",
         "t.xml: cspconv writes satisfaction problems; the objective <minimize id=\"o\"> "
         "(t.xml: line 1, objective o) is not converted"},
        {instance("<var id='s' type='set'>a b</var>", ""),
         "t.xml: variable s of type set is not supported (integer and symbolic variables are)"},
        {instance("<array id='a' size='[2]'><domain for='a[0]'>0 1</domain></array>", ""),
         "t.xml: array a: a[1] has no <domain>"},
        {instance(xy, "<intension reifiedBy='y'>eq(x,1)</intension>"),
         "t.xml: <intension>: the attribute reifiedBy is not supported (t.xml: line 1)"},
        {instance(xy, "<intension id='c'>eq(pow(x,2),y)</intension>"),
         "t.xml: <intension id=\"c\">: the expression uses pow, which is not supported (add sub "
         "mul div mod abs neg dist min max eq ne lt le gt ge and or not imp iff xor if in notin "
         "are) (at character 7) (t.xml: line 1, constraint c)"},
        {instance(xy, "<intension>" + std::string(70, 'a') + "</intension>"),
         "t.xml: <intension>: \"" + std::string(70, 'a') +
             "\" is not a declared variable (t.xml: line 1)"},
        {instance(
             xy, "<intension>" +
                     [] {
                         // Each "neg(" takes four characters, so 64 of them fill 256 and the first
                         // one too deep starts at character 257, the place named in the message.
                         std::string e = "x";
                         for (int i = 0; i < 70; ++i)
                             e = "neg(" + e + ")";
                         return e;
                     }() +
                     "</intension>"),
         "t.xml: <intension>: the expression is nested more than 64 deep (at character 257) "
         "(t.xml: line 1)"},
        {instance(big, "<intension>eq(mul(b[0],b[1],b[2],b[3],b[0],b[1],b[2],b[3],b[0],b[1]),1)"
                       "</intension>"),
         "t.xml: <intension>: the expression may leave 64-bit integers on the way (t.xml: line 1)"},
        {instance(xy + "<var id='k'>1..2</var>",
                  "<sum><list>x y</list><coeffs>1 k</coeffs><condition>(le,3)</condition></sum>"),
         "t.xml: <sum>: coefficients that are variables (k) are not supported (t.xml: line 1)"},
        {instance(xy, "<sum><list>x y</list><condition>(notin,1..2)</condition></sum>"),
         "t.xml: <sum>: the operator notin is not supported (lt, le, ge, gt, eq, ne and in are) "
         "(t.xml: line 1)"},
        {instance(xy, "<element><list>x y</list><index rank='any'>x</index><value>1</value>"
                      "</element>"),
         "t.xml: <element>: the attribute rank of <index> is not supported (t.xml: line 1)"},
        {instance(xy, "<minimum><list>x y</list><index>x</index><condition>(eq,1)</condition>"
                      "</minimum>"),
         "t.xml: <minimum>: the element <index> is not supported there (t.xml: line 1)"},
        {instance(xy, "<mdd><list>x</list><transitions>(a,0,c)(b,1,c)</transitions></mdd>"),
         "t.xml: <mdd>: its diagram has 2 roots, not one (t.xml: line 1)"},
        {instance(xy, "<regular><list>x</list><transitions>(a,0)</transitions><start>a</start>"
                      "<final>a</final></regular>"),
         "t.xml: <regular>: transitions must be written as (state,value,state) (t.xml: line 1)"},
        {instance(xy, "<extension><list>x</list><supports>7</supports></extension>"),
         "t.xml: <extension> leaves variable x no value, so the instance has no solution"},
        {instance(xy, "<instantiation><list>x y</list><values>1 2 3</values></instantiation>"),
         "t.xml: <instantiation>: 3 values for 2 variables"},
        {instance(xy, "<extension><list>x w</list><conflicts>(0,0)</conflicts></extension>"),
         "t.xml: <extension>: \"w\" is not a declared variable"},
        {instance(xy, "<extension><list>x y</list><conflicts>(0,0,1)</conflicts></extension>"),
         "t.xml: <extension>: a tuple of 3 values for 2 variables (t.xml: line 1)"},
        {instance(xy, "<extension><list>x y</list></extension>"),
         "t.xml: <extension> needs exactly one of <supports> and <conflicts> (t.xml: line 1)"},
        {instance(xy, "<group><intension>eq(%0,%1)</intension><args>x</args></group>"),
         "t.xml: group: %1 has no argument in <args> (t.xml: line 1)"},
        {"<instance type='CSP'><variables>",
         "t.xml: not well-formed XML at byte 31: Start-end tags mismatch"},
    };
    // The kinds of XCSP3 that are not read, each by name.
    for (const char* kind : {"knapsack", "binPacking", "smart", "seqbin"})
        cases.push_back({instance(xy, std::string("<") + kind + ">x y</" + kind + ">"),
                         std::string("t.xml: the constraint <") + kind +
                             "> (t.xml: line 1) is not supported (extension, intension, "
                             "allDifferent, allEqual, sum, count, nValues, cardinality, element, "
                             "minimum, maximum, ordered, lex, instantiation, regular, mdd, "
                             "channel, clause, noOverlap, cumulative, stretch, circuit, "
                             "precedence, group, slide and block are)"});
    // A whole list given for one argument is refused, not cut to its first variable.
    cases.push_back({instance("<array id='a' size='[3]'>0..2</array>",
                              "<group><allDifferent>%0</allDifferent><args>a[]</args></group>"),
                     "t.xml: <group>: <args> 1 gives 3 arguments, but its constraint uses 1 "
                     "(t.xml: line 1)"});
    for (const Refusal& r : cases) {
        Xcsp3Conversion c;
        std::string error;
        EXPECT_FALSE(convert_xcsp3(r.xml, "t.xml", c, error)) << r.xml;
        // The whole message is compared, not a part of it, so any change of wording in the
        // converter has to be repeated in this table.
        EXPECT_EQ(error, r.message) << r.xml;
    }
}

// Each budget refuses by name what passes it, with the figure.
TEST(Xcsp3Conversion, EachBudgetRefusesWithItsFigure) {
    // Converts an instance that must fail and returns the error. The memory limit can be lowered
    // so that a small instance is enough to exceed it.
    const auto refusal = [](const std::string& xml, double memory = CONVERSION_MEMORY_LIMIT) {
        Xcsp3Conversion c;
        std::string error;
        EXPECT_FALSE(convert_xcsp3(xml, "t.xml", c, error, memory)) << xml;
        return error;
    };
    std::string nested = "<intension>eq(x,0)</intension>";
    // One level more than the 32 allowed, wrapped around a constraint that would convert without
    // trouble by itself.
    for (int i = 0; i < 33; ++i)
        nested = "<block>" + nested + "</block>";
    const std::string x = "<var id='x'>0..2</var>";
    EXPECT_EQ(refusal(instance(x, nested)),
              "t.xml: <block> and <group> are nested more than 32 deep");
    // A group of groups: 1001 instances of 1000 constraints, counted before any is built.
    std::string inner = "<group><intension>eq(%0,0)</intension>", outer = "<group>";
    for (int i = 0; i < 1000; ++i)
        inner += "<args>x</args>";
    // The inner group is closed and becomes the template of the outer one, so its 1000 constraints
    // are multiplied by the outer <args>.
    outer += inner + "</group>";
    // With 1000 repetitions the total would be exactly a million; one more takes it over the
    // limit.
    for (int i = 0; i < 1001; ++i)
        outer += "<args>x</args>";
    EXPECT_EQ(refusal(instance(x, outer + "</group>")),
              "t.xml: the constraints expand to 1001000 constraints, more than the limit of a "
              "million");
    // The range includes both ends, so 0..70000 has 70001 values.
    EXPECT_EQ(refusal(instance("<var id='w'>0..70000</var>", "")),
              "t.xml: variable w has 70001 values; a CSP file allows at most 65536");
    // A hundred variables of 1000 values each against a lowered limit. Just the start of the
    // message is compared, so the estimate itself may change without breaking the test.
    EXPECT_EQ(refusal(instance("<array id='a' size='[100]'>0..999</array>", ""), 1e6)
                  .rfind("t.xml: array a: the conversion would need at least ", 0),
              0u);
    // The compiler's own budget: a relation over three large domains is too many tuples.
    const std::string error =
        refusal(instance("<array id='v' size='[3]'>0..199</array>",
                         "<intension id='big'>eq(mod(mul(v[0],v[1]),7),v[2])</intension>"));
    // Three variables of 200 values have 8 million combinations. The test asks that the message
    // name the constraint and its place, and leaves the rest of the wording open.
    EXPECT_NE(error.find("intension (t.xml: line 1, constraint big)"), std::string::npos) << error;
}

// The map names every variable of the instance once (one unified with another after it, read
// with its value), marks the converter's own apart, and never mixes them with the instance's
// own "aux_1"; read back, it gives the instance's variables only, also as an <instantiation>.
TEST(Xcsp3Conversion, TheMapNamesTheInstanceVariablesOnly) {
    // The declarations give the instance a variable called aux_1, <allEqual> ties x and y
    // together, and <minimum> makes the converter add variables of its own.
    Xcsp3Conversion c;
    std::string error;
    ASSERT_TRUE(convert_xcsp3(
        instance("<var id='aux_1'>0..2</var>" + XYZ,
                 "<allEqual>x y</allEqual><intension>ne(y,z)</intension>"
                 "<minimum><list>x z aux_1</list><condition>(eq,1)</condition></minimum>"),
        "t.xml", c, error))
        << error;
    std::ostringstream written;
    // The map goes through its text form and is read again, so the checks below cover what a
    // user's map file would hold.
    write_map(written, c.map);
    VariableMap map;
    std::istringstream in(written.str());
    ASSERT_TRUE(read_map(in, "t.map", map, error)) << error;
    // One entry for each variable of the problem; a variable unified with another is listed inside
    // that entry and does not lengthen the map.
    ASSERT_EQ(map.size(), c.problem.domains.size());
    // A multiset keeps repeats, so a name listed both as an entry and as an alias would make the
    // comparison fail.
    std::multiset<std::string> instance_names;
    std::size_t own = 0;
    for (const MappedVariable& v : map) {
        if (is_converter_name(v.name))
            ++own;
        else
            instance_names.insert(v.name);
        for (const MappedAlias& a : v.also)
            instance_names.insert(a.name);
    }
    EXPECT_EQ(instance_names, (std::multiset<std::string>{"aux_1", "x", "y", "z"}))
        << written.str();
    EXPECT_GT(own, 0u) << written.str();
    // Every solution, read back through the map, is a whole solution of the instance.
    const std::set<A> solutions = solutions_of(c);
    ASSERT_FALSE(solutions.empty());
    std::vector<unsigned> labels(c.problem.domains.size(), 0);
    // Tries label vectors in counting order until one reads back as a solution. Returning true at
    // once leaves that vector in labels. The converter's own variables do not enter the
    // comparison, so their labels need not fit the constraints.
    std::function<bool(std::size_t)> first = [&](std::size_t i) -> bool {
        if (i == labels.size()) return solutions.count(values_of(c, labels)) > 0;
        for (labels[i] = 0; labels[i] < c.problem.domains[i]; ++labels[i])
            if (first(i + 1)) return true;
        return false;
    };
    ASSERT_TRUE(first(0));
    std::string text;
    // The labels go in as text, separated by spaces, the form in which they are handed to
    // --map-back.
    ASSERT_TRUE(map_back(map, labels_string(labels), text, error)) << error;
    A read;
    std::istringstream lines(text);
    // Each line gives a name and its value. A converter variable left in the text would add a key
    // that values_of does not have, and the comparison would fail.
    for (std::string name; lines >> name;)
        lines >> read[name];
    EXPECT_EQ(read, values_of(c, labels)) << text;
    // Both were unified by <allEqual>, so y has to appear with the value of x although it has no
    // entry of its own in the map.
    EXPECT_EQ(read["x"], read["y"]);
    // The last argument asks for the same solution as an XCSP3 <instantiation> element. The checks
    // look at its beginning and its end, not at the values.
    ASSERT_TRUE(map_back(map, labels_string(labels), text, error, true)) << error;
    EXPECT_EQ(text.rfind("<instantiation>\n  <list> ", 0), 0u) << text;
    EXPECT_NE(text.find(" </values>\n</instantiation>\n"), std::string::npos) << text;
}

} // namespace
