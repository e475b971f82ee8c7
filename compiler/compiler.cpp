// SPDX-License-Identifier: MIT
#include "compiler/compiler.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <numeric>

#include "compiler/fd_eval.h"
#include "compiler/linear_solutions.h"
#include "compiler/network_builder.h"
#include "compiler/partial_sums.h"
#include "compiler/presolve.h"
#include "support/conversion_budget.h"

namespace {

// Turns a relation against a number into one interval plus at most one excluded value, so the
// later steps need not know which relation it was. Values are integers, which is why a strict
// bound moves by one: a sum < 5 becomes hi = 4, and a sum > 5 becomes lo = 6. An end that the
// relation leaves open keeps plus or minus WIDE_INF, and Ne leaves both ends open and sets only
// the excluded value.
SumRange range_of(FdRel rel, FdWide rhs) {
    SumRange r{-WIDE_INF, WIDE_INF};
    switch (rel) {
    case FdRel::Eq:
        r.lo = r.hi = rhs;
        break;
    case FdRel::Ne:
        r.has_excluded = true;
        r.excluded = rhs;
        break;
    case FdRel::Lt:
        r.hi = rhs - 1;
        break;
    case FdRel::Le:
        r.hi = rhs;
        break;
    case FdRel::Gt:
        r.lo = rhs + 1;
        break;
    case FdRel::Ge:
        r.lo = rhs;
        break;
    }
    return r;
}

// Where a slot already stands in a list being built (no search through the list: a constraint
// may have many thousands of variables).
class SlotMarks {
  public:
    // Forgets the marks by moving to a new generation number, so the cost does not grow with the
    // number of slots except when the arrays must grow. It has to run before the first has(): gen_
    // starts at 0 and so does now_, and without the increment a slot never put would look marked.
    void clear(std::size_t slots) {
        if (gen_.size() < slots) {
            gen_.resize(slots, 0);
            pos_.resize(slots, 0);
        }
        ++now_;
    }
    bool has(int slot) const { return gen_[std::size_t(slot)] == now_; }
    // Meaningful only after has(slot) returned true; otherwise it yields a position left over from
    // an earlier list.
    std::size_t at(int slot) const { return pos_[std::size_t(slot)]; }
    void put(int slot, std::size_t position) {
        gen_[std::size_t(slot)] = now_;
        pos_[std::size_t(slot)] = position;
    }

  private:
    std::vector<unsigned> gen_;
    std::vector<std::size_t> pos_;
    unsigned now_ = 0;
};

// A sum of terms over distinct slots, with what the fixed variables add.
struct Terms {
    // Runs parallel to coefs in a linear sum and to inputs where those are filled. indicator_terms
    // leaves coefs empty, and linear_terms fills inputs only on request, because copying the
    // domains is wasted when only the coefficients are read.
    std::vector<int> slots;
    std::vector<FdWide> coefs; // of a linear sum
    std::vector<SumInput> inputs;
    FdWide constant = 0;
};

// A count that at-most and at-least records can carry: how many of `slots` (distinct, each
// able both to take a counted value and not to) take a value of `values` lies in lo..hi.
struct CountForm {
    std::vector<int> slots;
    std::vector<FdValue> values;
    FdWide lo = 0, hi = 0;
    bool has_excluded = false;
    FdWide excluded = 0;
};

// Turns the constraints that presolve left over into nodes of the network, through the
// NetworkBuilder. run() first settles shared numberings, then sends each constraint through
// compile() to a method for its kind, and last binds the model's variables to the result. The
// methods tend to try the compact forms first (records, pairs), then enumeration, one native node
// or a chain of partial sums, comparing node counts with the limits. A constraint that cannot hold
// leaves by CompileInfeasible, and one that is too large or malformed by CompileRefusal; compile()
// at the end of the file catches both.
class Compiler {
  public:
    Compiler(const FdModel& model, const ConstraintMeaning& meaning, const Presolve& presolve,
             const CompileLimits& limits, Compiled& out)
        : model_(model), meaning_(meaning), presolve_(presolve), limits_(limits), out_(out),
          b_(model, presolve, limits, out) {}

    void run();

  private:
    // Variables that presolve unified have one representative, so two different variables of a
    // constraint can yield the same slot. That is why the methods below merge or reject repeated
    // slots instead of trusting the constraint's list to be distinct.
    int slot(FdVar v) const { return presolve_.rep(v); }
    std::vector<int> roles(const FdConstraint& c) const;
    double scope_product(const FdConstraint& c) const;
    bool small(const FdConstraint& c) const { return scope_product(c) <= limits_.max_tuples; }

    void plan_universes();
    void compile(std::size_t ci);
    void by_meaning(std::size_t ci);
    Terms linear_terms(const FdConstraint& c, bool with_inputs) const;
    Terms indicator_terms(const FdConstraint& c) const;
    bool count_form(const FdConstraint& c, FdWide rhs, CountForm& form) const;
    bool linear_count_form(const FdConstraint& c, CountForm& form) const;
    bool emit_count(const CountForm& form, const std::string& origin);

    void linear(std::size_t ci);
    void binary_linear(int x, FdWide a, int y, FdWide b, const SumRange& range,
                       const std::string& origin);
    bool equation_by_solutions(const Terms& t, FdWide total, const std::string& origin,
                               double best_nodes);
    void linear_reif(std::size_t ci);
    void all_different(const FdConstraint& c);
    // Whether one all-different node serves better than `records` at-most records.
    bool all_different_native(const std::vector<int>& open, double records) const;
    void count(std::size_t ci);
    void count_var(std::size_t ci);
    void element_var(std::size_t ci);
    void element_var2d(std::size_t ci);
    void table(std::size_t ci);
    void table_support(std::size_t ci);
    void clause(std::size_t ci);
    void bind();

    const FdModel& model_;
    const ConstraintMeaning& meaning_;
    const Presolve& presolve_;
    const CompileLimits& limits_;
    Compiled& out_;
    NetworkBuilder b_;
    // A deque, because b_ is handed the address of each element, and appending at the end of a
    // deque leaves references to the earlier elements valid. A vector would move them when it
    // grows.
    std::deque<std::vector<FdValue>> universes_;
    // One scratch table serves the whole class, even its const methods. A method that calls
    // scope_product, small, linear_terms, indicator_terms or count_form loses its own marks, so it
    // must have finished reading them by then.
    mutable SlotMarks marks_;
};

// Keeps repeats and the order of involved_vars, because the predicates read their values by
// position: x[i] belongs to the i-th role, and a table's tuples are matched in the same order.
std::vector<int> Compiler::roles(const FdConstraint& c) const {
    std::vector<int> r;
    for (FdVar v : involved_vars(c))
        r.push_back(slot(v));
    return r;
}

// The number of value combinations over the distinct slots, which is what direct enumeration would
// face. With x of 3 values, y of 4 and x named again, it is 12 and not 36. A fixed slot
// contributes a factor of 1. It is a double since the product soon passes the integer range, and
// the loop stops early before even that could overflow.
double Compiler::scope_product(const FdConstraint& c) const {
    marks_.clear(b_.slot_count());
    double product = 1;
    for (int s : roles(c)) {
        if (marks_.has(s)) continue;
        marks_.put(s, 0);
        product *= static_cast<double>(b_.values(s).size());
        if (product > 1e300) break;
    }
    return product;
}

// The general route: the builder gathers the combinations that break the constraint, as judged by
// its meaning, and emits them. The null boxes leave each role its whole domain. It applies no size
// test of its own, so callers come here when the scope is small or when hardly any variable is
// open.
void Compiler::by_meaning(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    const std::vector<int> r = roles(c);
    const auto v = b_.collect(c.origin, r, std::vector<const std::vector<FdValue>*>(r.size()),
                              [&](const FdValue* values) { return meaning_.holds(ci, values); });
    b_.emit(c.origin, v);
}

// Reduces a linear constraint to distinct open slots and a constant. With x fixed to 4, the term
// 3x adds 12 to the constant, which callers must subtract from the right-hand side. The constraint
// itself is left unchanged, so code that goes on to by_meaning must not apply the constant again.
Terms Compiler::linear_terms(const FdConstraint& c, bool with_inputs) const {
    Terms t;
    std::vector<FdWide> coef;
    marks_.clear(b_.slot_count());
    for (std::size_t i = 0; i < c.vars.size(); ++i) {
        const int s = slot(c.vars[i]);
        if (b_.fixed(s)) {
            t.constant += FdWide(c.coefs[i]) * b_.values(s)[0];
            continue;
        }
        if (marks_.has(s)) {
            // Unified variables add their coefficients: 2x + 3y with x and y in one slot becomes
            // 5x.
            coef[marks_.at(s)] += c.coefs[i];
            continue;
        }
        marks_.put(s, t.slots.size());
        t.slots.push_back(s);
        coef.push_back(c.coefs[i]);
    }
    std::vector<int> kept;
    for (std::size_t k = 0; k < t.slots.size(); ++k) {
        // Merging can cancel a slot altogether, as in 2x - 2y with x and y unified. Dropping it
        // here guarantees nonzero coefficients, which the divisions in linear_count_form and
        // binary_linear depend on.
        if (coef[k] == 0) continue;
        kept.push_back(t.slots[k]);
        t.coefs.push_back(coef[k]);
        if (!with_inputs) continue;
        SumInput in;
        in.slot = t.slots[k];
        in.values = b_.values(t.slots[k]);
        for (FdValue v : in.values)
            in.term.push_back(coef[k] * v);
        t.inputs.push_back(std::move(in));
    }
    t.slots.swap(kept);
    return t;
}

// Rewrites a count as a sum in which a value contributes 1 if it is counted and 0 if not, so that
// PartialSums can handle it. c.values must be sorted for the binary searches. Unlike count_form,
// it accepts a repeated slot.
Terms Compiler::indicator_terms(const FdConstraint& c) const {
    Terms t;
    std::vector<int> times;
    marks_.clear(b_.slot_count());
    for (FdVar v : c.vars) {
        const int s = slot(v);
        if (b_.fixed(s)) {
            t.constant += std::binary_search(c.values.begin(), c.values.end(), b_.values(s)[0]);
            continue;
        }
        if (marks_.has(s)) {
            // A slot listed twice moves the count by two at once, so its terms become 0 and 2.
            ++times[marks_.at(s)];
            continue;
        }
        marks_.put(s, t.slots.size());
        t.slots.push_back(s);
        times.push_back(1);
    }
    for (std::size_t k = 0; k < t.slots.size(); ++k) {
        SumInput in;
        in.slot = t.slots[k];
        in.values = b_.values(t.slots[k]);
        for (FdValue v : in.values)
            in.term.push_back(FdWide(times[k]) *
                              std::binary_search(c.values.begin(), c.values.end(), v));
        t.inputs.push_back(std::move(in));
    }
    return t;
}

// Tries to state the count over variables that can go either way. Say {1, 2} is counted over x in
// {1, 2}, y in {1, 3} and z in {2, 5}, and the count must equal 2: x always counts, so what
// remains is y and z with lo = hi = 1. When it returns false, form is only partly filled and must
// not be used.
bool Compiler::count_form(const FdConstraint& c, FdWide rhs, CountForm& form) const {
    form = CountForm();
    form.values = c.values;
    FdWide constant = 0;
    marks_.clear(b_.slot_count());
    for (FdVar v : c.vars) {
        const int s = slot(v);
        const std::vector<FdValue>& d = b_.values(s);
        std::size_t in = 0;
        for (FdValue a : d)
            in += std::binary_search(c.values.begin(), c.values.end(), a);
        // A variable with no counted value drops out here, and one with nothing but counted values
        // goes into the constant below. Both tests come before the repeat test, so such a variable
        // may appear more than once; a fixed variable always falls under one of them.
        if (in == 0) continue;
        if (in == d.size()) {
            ++constant;
            continue;
        }
        if (marks_.has(s)) return false; // counted twice: not one record
        marks_.put(s, 0);
        form.slots.push_back(s);
    }
    const SumRange r = range_of(c.rel, rhs - constant);
    form.lo = r.lo;
    form.hi = r.hi;
    form.has_excluded = r.has_excluded;
    form.excluded = r.excluded;
    return true;
}

// A linear constraint over 0/1 variables with one coefficient for all is a count of ones.
bool Compiler::linear_count_form(const FdConstraint& c, CountForm& form) const {
    // With fewer than three variables, binary_linear or by_meaning does the work. The second test
    // repeats this after merging and fixing, which may have reduced the list.
    if (c.vars.size() < 3) return false;
    const Terms t = linear_terms(c, false);
    if (t.slots.size() < 3) return false;
    // Nonzero, since linear_terms dropped the cancelled slots.
    const FdWide k = t.coefs[0];
    for (std::size_t i = 0; i < t.slots.size(); ++i) {
        const std::vector<FdValue>& d = b_.values(t.slots[i]);
        if (t.coefs[i] != k || d.size() != 2 || d[0] != 0 || d[1] != 1) return false;
    }
    form = CountForm();
    form.slots = t.slots;
    form.values = {1};
    const SumRange r = range_of(c.rel, FdWide(c.rhs) - t.constant);
    // k * n in lo..hi for an integer n; dividing by a negative k swaps the bounds.
    const FdWide lo = k > 0 ? r.lo : r.hi, hi = k > 0 ? r.hi : r.lo;
    const bool lo_open = lo <= -WIDE_INF / 2 || lo >= WIDE_INF / 2;
    const bool hi_open = hi <= -WIDE_INF / 2 || hi >= WIDE_INF / 2;
    // Rounding goes inward. For -2a - 2b - 2c >= -3, the bounds swap and floor(-3 / -2) = 1 gives
    // at most one variable at 1. For a sum 2a + 2b + 2c = 3, the result is lo = 2 and hi = 1, an
    // empty interval that emit_count reports as infeasible. The open ends skip the division so
    // that infinity stays recognisable.
    form.lo = lo_open ? -WIDE_INF : ceil_div(lo, k);
    form.hi = hi_open ? WIDE_INF : floor_div(hi, k);
    if (r.has_excluded) {
        if (r.excluded % k != 0) return true; // never equal: nothing excluded
        form.has_excluded = true;
        form.excluded = r.excluded / k;
    }
    return true;
}

// false when the form needs more than records (a count that must avoid one inner value).
bool Compiler::emit_count(const CountForm& form, const std::string& origin) {
    const FdWide m = static_cast<FdWide>(form.slots.size());
    FdWide lo = std::max<FdWide>(form.lo, 0), hi = std::min<FdWide>(form.hi, m);
    // An excluded value at an end of the interval only shortens it. Over three variables, count !=
    // 0 becomes at least 1 and count != 3 becomes at most 2. The hi >= lo condition on the next
    // step matters when the interval was that single value and lo has already passed it.
    if (form.has_excluded && form.excluded == lo) ++lo;
    if (form.has_excluded && form.excluded == hi && hi >= lo) --hi;
    if (lo > hi) throw CompileInfeasible{origin + " cannot hold within its variables' domains"};
    // Nothing has been emitted at this point or at the numbering test below, so the caller can
    // still choose another route after a false.
    if (form.has_excluded && form.excluded > lo && form.excluded < hi) return false;
    // Also the exit for an empty slot list, where 0..0 equals 0..m; the code below may therefore
    // read the first slot.
    if (lo == 0 && hi == m) return true; // always holds
    // The counted values' numbers: the same for every variable (a shared numbering).
    const std::vector<FdValue>& numbers = b_.numbering(form.slots[0]);
    for (int s : form.slots)
        if (&b_.numbering(s) != &numbers && b_.numbering(s) != numbers) return false;
    std::vector<unsigned> vals;
    // The records hold positions in the numbering and not values. A counted value that the
    // numbering lacks is left out, since it has no position.
    for (FdValue v : form.values)
        if (std::binary_search(numbers.begin(), numbers.end(), v))
            vals.push_back(static_cast<unsigned>(
                std::lower_bound(numbers.begin(), numbers.end(), v) - numbers.begin()));
    std::vector<unsigned> vars;
    for (int s : form.slots)
        vars.push_back(b_.csp(s));
    // An exact count needs both records: exactly 1 of 3 gives at most 1 and at least 1. The
    // at-most call must stay first because it copies the lists, whereas the at-least call moves
    // them away.
    if (hi < m) b_.at_most(origin, vars, vals, static_cast<unsigned>(hi));
    if (lo > 0) b_.at_least(origin, std::move(vars), std::move(vals), static_cast<unsigned>(lo));
    return true;
}

// Variables counted together share one numbering (the union of their values), so that one
// value set serves every variable of an at-most or at-least record.
void Compiler::plan_universes() {
    const std::size_t n = model_.vars().size();
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](int v) {
        while (parent[std::size_t(v)] != v) {
            // Points each visited entry at its grandparent, which keeps later searches short.
            parent[std::size_t(v)] = parent[std::size_t(parent[std::size_t(v)])];
            v = parent[std::size_t(v)];
        }
        return v;
    };
    std::vector<char> counted(n, 0);
    const auto join = [&](const std::vector<int>& slots) {
        for (int s : slots)
            counted[std::size_t(s)] = 1;
        for (std::size_t i = 1; i < slots.size(); ++i)
            parent[std::size_t(find(slots[i]))] = find(slots[0]);
    };
    const auto& cs = model_.constraints();
    for (std::size_t ci = 0; ci < cs.size(); ++ci) {
        // A constraint that presolve settled emits nothing, so it must not enlarge anyone's
        // numbering.
        if (presolve_.done(ci)) continue;
        const FdConstraint& c = cs[ci];
        CountForm form;
        if (c.kind == FdConstraint::Kind::AllDifferent) {
            std::vector<int> open;
            for (FdVar v : c.vars)
                if (!b_.fixed(slot(v))) open.push_back(slot(v));
            join(open);
        } else if ((c.kind == FdConstraint::Kind::Count && count_form(c, FdWide(c.rhs), form)) ||
                   (c.kind == FdConstraint::Kind::CountVar && b_.fixed(slot(c.target)) &&
                    count_form(c, FdWide(b_.values(slot(c.target))[0]), form)) ||
                   (c.kind == FdConstraint::Kind::Linear && linear_count_form(c, form))) {
            join(form.slots);
        }
    }
    // Only representatives that were counted become members; a unified variable is covered by its
    // representative.
    std::vector<std::vector<int>> members(n);
    for (std::size_t v = 0; v < n; ++v)
        if (counted[v] && presolve_.rep(FdVar(v)) == int(v))
            members[std::size_t(find(int(v)))].push_back(int(v));
    for (const std::vector<int>& group : members) {
        if (group.size() < 2) continue;
        std::vector<FdValue> all;
        bool same = true;
        for (int s : group) {
            same = same && b_.values(s) == b_.values(group[0]);
            all.insert(all.end(), b_.values(s).begin(), b_.values(s).end());
        }
        // Equal domains already number their values alike. Otherwise the union is needed: in {1,
        // 2} and {2, 4} the value 2 stands at positions 1 and 0, but in the union {1, 2, 4} it
        // stands at position 1 for both.
        if (same) continue;
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        universes_.push_back(std::move(all));
        for (int s : group)
            b_.share_numbering(s, &universes_.back());
    }
}

// Picks a form by the number of open variables left after merging. None is a plain check, one goes
// to by_meaning, and two go to pairs unless a count form took it earlier. From three on, several
// encodings are priced before any of them is built, and the order of the returns below decides
// which one wins.
void Compiler::linear(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    Terms t = linear_terms(c, false);
    const SumRange range = range_of(c.rel, FdWide(c.rhs) - t.constant);
    if (t.slots.empty()) {
        // The constant has already been subtracted from the range, so the empty sum is compared as
        // 0.
        if (!range.allows(0)) throw CompileInfeasible{c.origin + " cannot hold"};
        return;
    }
    if (t.slots.size() == 1) return by_meaning(ci);
    CountForm form;
    if (linear_count_form(c, form) && emit_count(form, c.origin)) return;
    if (t.slots.size() == 2)
        return binary_linear(t.slots[0], t.coefs[0], t.slots[1], t.coefs[1], range, c.origin);
    t = linear_terms(c, true);
    // Enumerated directly, or through partial sums: whichever makes fewer nodes.
    std::string refused;
    std::unique_ptr<PartialSums> chain;
    // Constructing the chain only plans and prices it; build() comes last. A refusal is kept
    // rather than passed on, because enumeration, a list of solutions or a native node may still
    // succeed. It is thrown again only if they do not.
    try {
        chain = std::make_unique<PartialSums>(b_, t.inputs, range, false, c.origin);
    } catch (const CompileRefusal& r) {
        refused = r.message;
    }
    NetworkBuilder::Violations v;
    const bool enumerated = small(c);
    if (enumerated) {
        const std::vector<int> r = roles(c);
        v = b_.collect(c.origin, r, std::vector<const std::vector<FdValue>*>(r.size()),
                       [&](const FdValue* values) { return meaning_.holds(ci, values); });
    }
    // Without a chain or an enumeration the cost stays at WIDE_INF, which lets the two attempts
    // below compete with an unlimited price.
    double best = chain ? chain->nodes() : static_cast<double>(WIDE_INF);
    if (enumerated) best = std::min(best, b_.nodes_of(v));
    // For Eq the two ends of the range coincide, so range.lo is the total that the open terms must
    // reach.
    if (c.rel == FdRel::Eq && equation_by_solutions(t, range.lo, c.origin, best)) return;
    // Past the bound (or refused), one native node.
    if (best > limits_.native_above && b_.linear_node(c.origin, t.slots, t.coefs, range.lo,
                                                      range.hi, range.has_excluded, range.excluded))
        return;
    // On equal node counts enumeration wins, because the chain would bring in auxiliary variables
    // for the same price.
    if (enumerated && (!chain || b_.nodes_of(v) <= chain->nodes())) return b_.emit(c.origin, v);
    if (!chain) throw CompileRefusal{refused};
    chain->build();
}

// An equation with few solutions, when that makes fewer nodes than `best_nodes`: a variable
// whose value tells the solutions apart (the key) or else an auxiliary variable naming the
// solution taken; each solution's key value forbids, by pairs, every other value of the other
// variables. Key values in no solution are forbidden. Exact: the key fixes all the others.
bool Compiler::equation_by_solutions(const Terms& t, FdWide total, const std::string& origin,
                                     double best_nodes) {
    constexpr std::size_t MOST_INPUTS = 64; // the search recurses once per input
    if (t.inputs.size() < 2 || t.inputs.size() > MOST_INPUTS) return false;
    double widths = 0; // the values of all inputs but one each
    for (const SumInput& in : t.inputs)
        widths += static_cast<double>(in.values.size() - 1);
    // Solutions past these would make more nodes than the best already found.
    const double most = std::min(limits_.max_tuples, std::floor(best_nodes / 2));
    // The search costs at most a few times what the route it would replace builds.
    const double steps = std::min(4 * limits_.max_tuples, 8 * best_nodes + 4096);
    LinearSolutions sols;
    if (!enumerate_linear_solutions(t.inputs, total, most, steps, sols)) return false;
    const std::size_t n = sols.count();
    // The search came to its end within the bounds, so an empty list proves that the equation
    // cannot hold.
    if (n == 0) throw CompileInfeasible{origin + " has no solution within the domains"};
    // The widest input whose value differs in every solution.
    int key = -1;
    std::vector<char> seen;
    for (std::size_t i = 0; i < t.inputs.size(); ++i) {
        seen.assign(t.inputs[i].values.size(), 0);
        bool distinct = true;
        for (std::size_t s = 0; s < n && distinct; ++s) {
            // sols.at(s, i) is a position in the input's value list, not the value itself, so it
            // can index seen directly. A repeated position ends the scan of this input.
            distinct = !seen[sols.at(s, i)];
            seen[sols.at(s, i)] = 1;
        }
        if (distinct &&
            (key < 0 || t.inputs[i].values.size() > t.inputs[std::size_t(key)].values.size()))
            key = int(i);
    }
    const double solutions = static_cast<double>(n);
    // In the example, widths is 5 + 1 + 1 = 7. With x as the key the cost is 4 * (7 - 5) = 8
    // pairs, plus 1 node that forbids the unused values 4 and 5 of x, making 9. Naming the
    // solutions by an auxiliary variable would take 4 * 7 = 28.
    const double nodes =
        key < 0 ? solutions * widths
                : solutions * (widths -
                               static_cast<double>(t.inputs[std::size_t(key)].values.size() - 1)) +
                      (t.inputs[std::size_t(key)].values.size() > n ? 1 : 0);
    if (nodes >= best_nodes) return false;
    b_.check_room(origin, nodes);
    int named = -1; // the slot whose value names the solution
    std::vector<unsigned> label_of(n);
    if (key >= 0) {
        named = t.inputs[std::size_t(key)].slot;
        seen.assign(t.inputs[std::size_t(key)].values.size(), 0);
        for (std::size_t s = 0; s < n; ++s) {
            seen[sols.at(s, std::size_t(key))] = 1;
            // Positions must pass through label_at, since under a shared numbering a value's label
            // can differ from its place in the domain.
            label_of[s] = b_.label_at(named, sols.at(s, std::size_t(key)));
        }
        std::vector<unsigned> none;
        // Without this node a key value outside the solutions would be tied to nothing, and the
        // other variables could then take any values.
        for (std::size_t j = 0; j < seen.size(); ++j)
            if (!seen[j]) none.push_back(b_.label_at(named, j));
        if (!none.empty()) b_.forbid_values(origin, named, std::move(none));
    } else {
        std::vector<FdValue> numbers(n);
        std::iota(numbers.begin(), numbers.end(), 0);
        // The auxiliary variable has the values 0 to n - 1 in order, so solution s simply has
        // label s.
        named = b_.add_aux(std::move(numbers), origin);
        std::iota(label_of.begin(), label_of.end(), 0u);
    }
    for (std::size_t i = 0; i < t.inputs.size(); ++i) {
        if (int(i) == key) continue;
        const int other = t.inputs[i].slot;
        std::vector<std::pair<unsigned, unsigned>> pairs;
        for (std::size_t s = 0; s < n; ++s)
            for (std::size_t j = 0; j < t.inputs[i].values.size(); ++j)
                if (j != sols.at(s, i)) pairs.push_back({label_of[s], b_.label_at(other, j)});
        // For each solution, its label forbids the values of this input that the solution does not
        // use, which leaves exactly one. In the example x = 3 forbids y = 0 and z = 0.
        b_.forbid_pairs(origin, named, other, pairs);
    }
    return true;
}

// a*x + b*y within `range`: for each value of x the values of y that break it are a prefix, a
// suffix and at most one more, found by search (x != y costs one pair per shared value).
void Compiler::binary_linear(int x, FdWide a, int y, FdWide b, const SumRange& range,
                             const std::string& origin) {
    const std::vector<FdValue>& dx = b_.values(x);
    const std::vector<FdValue>& dy = b_.values(y);
    const auto at_least = [&](FdWide v) { // first position of dy with a value >= v
        // Both ends are tested before the cast because v may be an infinity or otherwise lie
        // outside the range of FdValue. The position past the end means that no value is large
        // enough.
        if (v > dy.back()) return dy.size();
        if (v < dy.front()) return std::size_t(0);
        return std::size_t(std::lower_bound(dy.begin(), dy.end(), FdValue(v)) - dy.begin());
    };
    // forbid(i, j) one pair; span(i, from, to) the pairs (i, from..to-1)
    const auto visit = [&](auto&& forbid, auto&& span) {
        for (std::size_t i = 0; i < dx.size(); ++i) {
            const FdWide l = a * dx[i];
            // b*y in [lo - l, hi - l]
            FdWide ylo = -WIDE_INF, yhi = WIDE_INF;
            const FdWide tlo = range.lo - l, thi = range.hi - l;
            // Openness is read from the range itself, since tlo and thi have been shifted by l and
            // no longer equal the infinities.
            const bool lo_open = range.lo <= -WIDE_INF / 2, hi_open = range.hi >= WIDE_INF / 2;
            if (b > 0) {
                // Take 2x + 3y <= 12 at x = 2. Then l = 4, thi = 8 and yhi = floor(8 / 3) = 2, so
                // with y in 0..5 the suffix 3, 4, 5 is forbidden. A negative b turns the
                // inequality round, which is why the other branch takes ylo from thi and yhi from
                // tlo.
                if (!lo_open) ylo = ceil_div(tlo, b);
                if (!hi_open) yhi = floor_div(thi, b);
            } else {
                if (!hi_open) ylo = ceil_div(thi, b);
                if (!lo_open) yhi = floor_div(tlo, b);
            }
            // When no integer y fits, yhi is below ylo and end equals begin, so that the two spans
            // together cover the whole domain of y.
            const std::size_t begin = at_least(ylo), end = yhi >= ylo ? at_least(yhi + 1) : begin;
            span(i, 0, begin);
            span(i, std::max(begin, end), dy.size());
            if (range.has_excluded && (range.excluded - l) % b == 0) {
                const FdWide v = (range.excluded - l) / b;
                const std::size_t j = at_least(v);
                // Only a position between the spans counts, otherwise the same pair would be
                // forbidden twice. For x != y, written as x - y with 0 excluded, x = 2 gives v =
                // (0 - 2) / -1 = 2, so the one pair (2, 2) is forbidden.
                if (j >= begin && j < end && dy[j] == v) forbid(i, j);
            }
        }
    };
    double count = 0;
    // The first pass only counts, so the limits are checked before memory is taken for the pairs.
    // The second pass goes through the same visit, and the reserved size therefore matches
    // exactly.
    visit([&](std::size_t, std::size_t) { count += 1; },
          [&](std::size_t, std::size_t from, std::size_t to) {
              count += static_cast<double>(to > from ? to - from : 0);
          });
    if (count > limits_.native_above && b_.linear_node(origin, {x, y}, {a, b}, range.lo, range.hi,
                                                       range.has_excluded, range.excluded))
        return;
    b_.check_tuples(origin, count);
    b_.check_room(origin, count);
    std::vector<std::pair<unsigned, unsigned>> pairs;
    pairs.reserve(static_cast<std::size_t>(count));
    const auto forbid = [&](std::size_t i, std::size_t j) {
        pairs.push_back({b_.label_at(x, i), b_.label_at(y, j)});
    };
    visit(forbid, [&](std::size_t i, std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to; ++j)
            forbid(i, j);
    });
    b_.forbid_pairs(origin, x, y, pairs);
}

// When the scope is too large, the sum becomes a variable of its own at the end of a chain, and
// only that total is related to the target. The chain has an open range because a false comparison
// is allowed too, as long as the target says so.
void Compiler::linear_reif(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    if (small(c)) return by_meaning(ci);
    Terms t = linear_terms(c, true);
    if (t.inputs.size() < 2) return by_meaning(ci);
    PartialSums chain(b_, std::move(t.inputs), SumRange{-WIDE_INF, WIDE_INF}, true, c.origin);
    chain.build();
    const FdWide constant = t.constant;
    const auto v = b_.collect(c.origin, {chain.total(), slot(c.target)}, {nullptr, nullptr},
                              [&](const FdValue* x) {
                                  // The chain sums only the open terms, so the fixed part is added
                                  // back before comparing. With implied set, a zero target permits
                                  // any sum; otherwise the target must be nonzero exactly when the
                                  // comparison holds.
                                  const bool inner = rel_holds(x[0] + constant, c.rel, c.rhs);
                                  const bool on = x[1] != 0;
                                  return c.implied ? (!on || inner) : on == inner;
                              });
    b_.emit(c.origin, v);
}

// Removes the fixed values from the open variables first, then limits each value that still has
// several holders. With x fixed to 3, y in {2, 3} and z in {2, 4}, y loses 3 and a single record
// remains, for the value 2 shared by y and z.
void Compiler::all_different(const FdConstraint& c) {
    std::vector<FdValue> taken;
    std::vector<int> open;
    marks_.clear(b_.slot_count());
    for (FdVar v : c.vars) {
        const int s = slot(v);
        if (b_.fixed(s)) {
            taken.push_back(b_.values(s)[0]);
        } else {
            // Two variables in one slot always take the same value, so an all-different over both
            // cannot hold.
            if (marks_.has(s))
                throw CompileInfeasible{c.origin + " needs a variable to differ from itself"};
            marks_.put(s, 0);
            open.push_back(s);
        }
    }
    std::sort(taken.begin(), taken.end());
    if (std::adjacent_find(taken.begin(), taken.end()) != taken.end())
        throw CompileInfeasible{c.origin + " has two variables fixed to the same value"};
    std::vector<std::pair<FdValue, int>> holders; // value, slot
    for (int s : open) {
        std::vector<unsigned> gone;
        for (FdValue a : b_.values(s)) {
            if (std::binary_search(taken.begin(), taken.end(), a))
                gone.push_back(b_.label(s, a));
            else
                holders.push_back({a, s});
        }
        // This must happen before the native node is considered, because that node receives only
        // the open variables and knows nothing of the fixed ones.
        b_.forbid_values(c.origin, s, std::move(gone));
    }
    std::sort(holders.begin(), holders.end());
    double records = 0; // one per value that two or more variables can take
    // Sorting put equal values side by side, so a run is counted once, at its first holder and
    // only if a second one follows. Three holders of the value 7 add 1, not 2.
    for (std::size_t i = 0; i + 1 < holders.size(); ++i)
        records += holders[i].first == holders[i + 1].first &&
                   (i == 0 || holders[i - 1].first != holders[i].first);
    if (all_different_native(open, records)) return b_.all_different_node(c.origin, open);
    b_.check_room(c.origin, records);
    for (std::size_t i = 0; i < holders.size();) {
        std::size_t j = i;
        while (j < holders.size() && holders[j].first == holders[i].first)
            ++j;
        if (j - i >= 2) {
            const FdValue value = holders[i].first;
            // The record names one label for the whole group, so the first holder's label is
            // compared with the others' before it is used.
            const unsigned number = b_.label(holders[i].second, value);
            bool shared = true;
            for (std::size_t k = i; k < j; ++k)
                shared = shared && b_.label(holders[k].second, value) == number;
            if (shared) {
                std::vector<unsigned> vars;
                for (std::size_t k = i; k < j; ++k)
                    vars.push_back(b_.csp(holders[k].second));
                b_.at_most(c.origin, std::move(vars), {number}, 1);
            } else {
                // Numbered apart: every two of them must not both take the value.
                for (std::size_t p = i; p < j; ++p)
                    for (std::size_t q = p + 1; q < j; ++q)
                        b_.forbid_pairs(c.origin, holders[p].second, holders[q].second,
                                        {{b_.label(holders[p].second, value),
                                          b_.label(holders[q].second, value)}});
            }
        }
        i = j;
    }
}

// The node compares value numbers: the variables must share one numbering. Its size is the
// records' labels, one per variable and value.
bool Compiler::all_different_native(const std::vector<int>& open, double records) const {
    if (open.size() < 2) return false;
    // Below this size the separate records are kept. For example, 9 values shared among 9
    // variables are estimated at 81 labels.
    if (records * static_cast<double>(open.size()) <= limits_.native_above) return false;
    for (int s : open)
        if (&b_.numbering(s) != &b_.numbering(open[0]) && b_.numbering(s) != b_.numbering(open[0]))
            return false;
    return true;
}

// Records come first. They fail when a slot is counted twice, when an inner value is excluded or
// when the numberings differ; then a small scope is enumerated and a large one goes through
// partial sums limited to the wanted range.
void Compiler::count(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    CountForm form;
    if (count_form(c, FdWide(c.rhs), form) && emit_count(form, c.origin)) return;
    if (small(c)) return by_meaning(ci);
    Terms t = indicator_terms(c);
    if (t.inputs.size() < 2) return by_meaning(ci);
    PartialSums chain(b_, std::move(t.inputs), range_of(c.rel, FdWide(c.rhs) - t.constant), false,
                      c.origin);
    chain.build();
}

void Compiler::count_var(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    // A count fixed by presolve is a count against a number: records, not a chain of sums.
    const int target = slot(c.target);
    CountForm form;
    if (b_.fixed(target) && count_form(c, FdWide(b_.values(target)[0]), form) &&
        emit_count(form, c.origin))
        return;
    Terms t = indicator_terms(c);
    if (small(c) || t.inputs.size() < 2) return by_meaning(ci);
    // The total is kept as a variable because the number it is compared with is itself variable.
    // No bound can be applied to the sums beforehand, unlike in count().
    PartialSums chain(b_, std::move(t.inputs), SumRange{-WIDE_INF, WIDE_INF}, true, c.origin);
    chain.build();
    const FdWide constant = t.constant;
    const auto v =
        b_.collect(c.origin, {chain.total(), slot(c.target)}, {nullptr, nullptr},
                   [&](const FdValue* x) { return rel_holds(x[0] + constant, c.rel, x[1]); });
    b_.emit(c.origin, v);
}

// target = vars[index - base], one entry at a time: (index = i) -> (vars[i] = target).
void Compiler::element_var(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    if (small(c)) return by_meaning(ci);
    const int index = slot(c.index), target = slot(c.target);
    std::vector<FdValue> outside;
    for (FdValue a : b_.values(index)) {
        // Computed in the wide type, so that subtracting a base of the opposite sign cannot
        // overflow FdValue.
        const FdWide at = FdWide(a) - c.base;
        if (at < 0 || at >= FdWide(c.vars.size())) outside.push_back(a);
    }
    // An index that points at no entry is forbidden outright. The loop below only speaks about
    // existing positions and would leave the result unconstrained for such an index.
    b_.emit(c.origin,
            b_.collect(c.origin, {index}, {&outside}, [](const FdValue*) { return false; }));
    for (std::size_t i = 0; i < c.vars.size(); ++i) {
        const std::vector<FdValue> at{static_cast<FdValue>(FdWide(c.base) + FdWide(i))};
        const FdValue position = at[0];
        const auto v =
            b_.collect(c.origin, {index, slot(c.vars[i]), target}, {&at, nullptr, nullptr},
                       [position](const FdValue* x) { return x[0] != position || x[1] == x[2]; });
        b_.emit(c.origin, v);
    }
}

// Each cell (row i, column j) forbids, with index = i and index2 = j, the entry's values other
// than the result's: pairs between entry and result scoped by the two indices, no flat index.
void Compiler::element_var2d(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    if (small(c)) return by_meaning(ci);
    const int row = slot(c.index), column = slot(c.index2), target = slot(c.target);
    // Rounds up so that a short last row counts: 10 entries in 4 columns give (10 + 4 - 1) / 4 = 3
    // rows. The divisor is positive because well_formed refuses a row width of zero or less.
    const FdWide rows = (FdWide(c.vars.size()) + c.columns - 1) / c.columns;
    std::vector<FdValue> rows_outside, columns_outside;
    for (FdValue a : b_.values(row))
        if (FdWide(a) - c.base < 0 || FdWide(a) - c.base >= rows) rows_outside.push_back(a);
    for (FdValue a : b_.values(column))
        if (FdWide(a) - c.base2 < 0 || FdWide(a) - c.base2 >= c.columns)
            columns_outside.push_back(a);
    const auto never = [](const FdValue*) { return false; };
    b_.emit(c.origin, b_.collect(c.origin, {row}, {&rows_outside}, never));
    b_.emit(c.origin, b_.collect(c.origin, {column}, {&columns_outside}, never));
    for (FdValue i : b_.values(row)) {
        const FdWide r = FdWide(i) - c.base;
        if (r < 0 || r >= rows) continue;
        for (FdValue j : b_.values(column)) {
            const FdWide k = FdWide(j) - c.base2;
            if (k < 0 || k >= c.columns) continue;
            const std::vector<FdValue> at_row{i}, at_column{j};
            const FdWide at = r * c.columns + k;
            // In the 10-entry example, row 2 and column 2 give 2 * 4 + 2 = 10, one past the last
            // entry. Both indices are valid by themselves, so the pair has to be forbidden.
            if (at >= FdWide(c.vars.size())) {
                // A cell past the last entry of a short last row.
                b_.emit(c.origin,
                        b_.collect(c.origin, {row, column}, {&at_row, &at_column}, never));
                continue;
            }
            const auto v =
                b_.collect(c.origin, {row, column, slot(c.vars[std::size_t(at)]), target},
                           {&at_row, &at_column, nullptr, nullptr}, [i, j](const FdValue* x) {
                               return x[0] != i || x[1] != j || x[2] == x[3];
                           });
            b_.emit(c.origin, v);
        }
    }
}

// Allowed tuples: their complement within the domains as illegal records, or, when that is
// larger, an auxiliary variable that names the tuple taken, tied to each variable by pairs.
void Compiler::table_support(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    const std::vector<int> r = roles(c);
    std::vector<int> open; // distinct slots not fixed
    // Maps a role to its place among the open slots; entries of fixed roles are never read.
    std::vector<std::size_t> open_of(r.size());
    marks_.clear(b_.slot_count());
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (b_.fixed(r[i])) continue;
        if (!marks_.has(r[i])) {
            marks_.put(r[i], open.size());
            open.push_back(r[i]);
        }
        open_of[i] = marks_.at(r[i]);
    }
    // With two open variables at most, the complement is already made of pairs or single values,
    // so an auxiliary variable would bring nothing.
    if (open.size() < 3) return by_meaning(ci);
    // The tuples that the domains allow, over the open slots.
    std::vector<std::vector<FdValue>> valid;
    for (const std::vector<FdValue>& t : *c.tuples) {
        if (t.size() != r.size())
            throw CompileRefusal{c.origin + ": a tuple of " + std::to_string(t.size()) +
                                 " values over " + std::to_string(r.size()) + " variables"};
        std::vector<FdValue> u(open.size());
        std::vector<char> set(open.size(), 0);
        bool fits = true;
        for (std::size_t i = 0; i < r.size() && fits; ++i) {
            const std::vector<FdValue>& d = b_.values(r[i]);
            fits = std::binary_search(d.begin(), d.end(), t[i]);
            if (!fits || b_.fixed(r[i])) continue;
            const std::size_t k = open_of[i];
            // A slot that fills several roles must get the same value in each. The tuple (1, 2)
            // over x and y unified into one variable is therefore dropped.
            fits = !set[k] || u[k] == t[i];
            u[k] = t[i];
            set[k] = 1;
        }
        if (fits) valid.push_back(std::move(u));
    }
    std::sort(valid.begin(), valid.end());
    // Each row becomes a value of the auxiliary variable, and a repeated row would give the same
    // choice two names.
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    if (valid.empty()) throw CompileInfeasible{c.origin + " allows no tuple within the domains"};
    const double product = scope_product(c);
    double through_index = 0;
    for (int s : open)
        through_index +=
            static_cast<double>(valid.size()) * static_cast<double>(b_.values(s).size() - 1);
    // Compares the illegal combinations with the pairs the auxiliary variable needs. For three
    // variables of 10 values, 100 valid tuples leave 900 illegal ones against 100 * 27 = 2700
    // pairs, so the complement is used. With 20 valid tuples it is 980 against 540, and the
    // auxiliary variable wins.
    if (product <= limits_.max_tuples &&
        product - static_cast<double>(valid.size()) <= through_index)
        return by_meaning(ci);
    b_.check_tuples(c.origin, through_index);
    b_.check_room(c.origin, through_index);
    std::vector<FdValue> numbers(valid.size());
    std::iota(numbers.begin(), numbers.end(), 0);
    const int which = b_.add_aux(std::move(numbers), c.origin);
    for (std::size_t k = 0; k < open.size(); ++k) {
        const std::vector<FdValue>& d = b_.values(open[k]);
        std::vector<std::pair<unsigned, unsigned>> pairs;
        for (std::size_t t = 0; t < valid.size(); ++t)
            for (std::size_t j = 0; j < d.size(); ++j)
                if (d[j] != valid[t][k])
                    pairs.push_back({static_cast<unsigned>(t), b_.label_at(open[k], j)});
        b_.forbid_pairs(c.origin, which, open[k], pairs);
    }
}

// Handles forbidden tuples, and passes the allowed ones to table_support. Successive tuples that
// concern the same open slots are gathered and emitted together; a change of slots flushes the
// batch.
void Compiler::table(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    if (c.support) return table_support(ci);
    // Each forbidden tuple, over the variables that are not fixed, is one node.
    NetworkBuilder::Violations all;
    bool first = true;
    const std::vector<int> r = roles(c);
    const FdTuples& tuples = *c.tuples; // sorted, each once
    for (const std::vector<FdValue>& t : tuples) {
        if (t.size() != r.size())
            throw CompileRefusal{c.origin + ": a tuple of " + std::to_string(t.size()) +
                                 " values over " + std::to_string(r.size()) + " variables"};
        std::vector<std::vector<FdValue>> boxes(r.size());
        std::vector<const std::vector<FdValue>*> box_of(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            boxes[i] = {t[i]};
            box_of[i] = &boxes[i];
        }
        const auto v = b_.collect(c.origin, r, box_of,
                                  [&](const FdValue* x) { return meaning_.holds(ci, x); });
        // The tuple matches and leaves no open variable that could avoid it, so the whole problem
        // is infeasible.
        if (v.never)
            throw CompileInfeasible{c.origin + " forbids the values its variables are fixed to"};
        // The tuple cannot occur within the domains and needs no node.
        if (v.flat.empty()) continue;
        if (first || v.slots != all.slots) {
            if (!first) b_.emit(c.origin, all);
            all = v;
            first = false;
            continue;
        }
        // Same variables: each tuple adds its one value per variable.
        for (std::size_t k = 0; k < v.slots.size(); ++k) {
            // flat holds positions in values, one per slot for each tuple, and a value may be
            // listed twice. After (1, 4) and (2, 4) the lists are {1, 2} and {4, 4}, and flat
            // reads 0 0 1 1.
            all.values[k].push_back(v.values[k][0]);
            all.flat.push_back(static_cast<unsigned>(all.values[k].size() - 1));
        }
    }
    if (!first) b_.emit(c.origin, all);
}

void Compiler::clause(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    // Only the values that make every literal false can break it: one node.
    const std::vector<int> r = roles(c);
    std::vector<std::vector<FdValue>> falsify(r.size());
    std::vector<const std::vector<FdValue>*> box_of(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        for (FdValue a : b_.values(r[i]))
            if ((a != 0) == (i >= c.npos)) falsify[i].push_back(a);
        box_of[i] = &falsify[i];
    }
    b_.emit(c.origin, b_.collect(c.origin, r, box_of,
                                 [&](const FdValue* x) { return meaning_.holds(ci, x); }));
}

void Compiler::compile(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    using Kind = FdConstraint::Kind;
    switch (c.kind) {
    case Kind::Linear:
        return linear(ci);
    case Kind::LinearReif:
        return linear_reif(ci);
    case Kind::AllDifferent:
        return all_different(c);
    case Kind::Count:
        return count(ci);
    case Kind::CountVar:
        return count_var(ci);
    case Kind::ElementVar:
        return element_var(ci);
    case Kind::ElementVar2d:
        return element_var2d(ci);
    case Kind::Table:
        return table(ci);
    case Kind::Clause:
        return clause(ci);
    case Kind::Element:
    case Kind::Relation:
        return by_meaning(ci);
    }
}

// Must run after the constraints are compiled, because in_problem depends on which slots they have
// brought into the network. The loop over unified slots comes first for the same reason: asking
// for csp() brings the slot in.
void Compiler::bind() {
    const std::size_t n = model_.vars().size();
    out_.bindings.assign(n, FdBinding());
    // Variables unified into one that no constraint is left on still take one value
    // together: they keep a variable of the problem.
    std::vector<int> members(n, 0);
    for (std::size_t v = 0; v < n; ++v)
        ++members[std::size_t(slot(FdVar(v)))];
    for (std::size_t r = 0; r < n; ++r)
        if (members[r] > 1 && !b_.fixed(int(r))) b_.csp(int(r));
    for (std::size_t v = 0; v < n; ++v) {
        FdBinding& bd = out_.bindings[v];
        const int s = slot(FdVar(v));
        if (b_.in_problem(s)) {
            bd.csp_var = static_cast<int>(b_.csp(s));
            bd.values = b_.numbering(s);
        } else {
            // Either the fixed value or, for a variable in no constraint, the first of its domain
            // as a default. In the second case free is set and the whole domain is kept, so that a
            // caller can offer the other values.
            bd.fixed = b_.values(s).front();
            if (!b_.fixed(s)) {
                bd.free = true;
                bd.values = b_.values(s);
            }
        }
    }
}

void Compiler::run() {
    plan_universes();
    const auto& cs = model_.constraints();
    for (std::size_t ci = 0; ci < cs.size(); ++ci) {
        if (presolve_.done(ci)) continue;
        // Tells the builder which constraint the following work belongs to; the empty origin after
        // the loop ends that attribution before the objective and the bindings are handled.
        b_.compiling(cs[ci].origin);
        compile(ci);
    }
    b_.compiling("");
    // The objective stays a variable of the problem, so that its bound can be tightened.
    if (model_.goal() != FdModel::Goal::Satisfy && model_.objective() >= 0 &&
        !b_.fixed(slot(model_.objective())))
        b_.csp(slot(model_.objective()));
    bind();
    std::size_t free = 0;
    for (const FdBinding& bd : out_.bindings)
        free += bd.free;
    if (free > 0)
        out_.notes.push_back(std::to_string(free) +
                             " variables are in no constraint and take any value of their domain");
}

// A front end's slip (a variable the model does not have, fields of different lengths) is
// refused by the constraint's origin rather than read out of bounds.
bool well_formed(const FdModel& model, std::string& error) {
    const auto nvars = static_cast<FdVar>(model.vars().size());
    using Kind = FdConstraint::Kind;
    for (const FdConstraint& c : model.constraints()) {
        std::string what;
        const bool needs_target = c.kind == Kind::LinearReif || c.kind == Kind::CountVar ||
                                  c.kind == Kind::Element || c.kind == Kind::ElementVar ||
                                  c.kind == Kind::ElementVar2d;
        const bool needs_index =
            c.kind == Kind::Element || c.kind == Kind::ElementVar || c.kind == Kind::ElementVar2d;
        for (FdVar v : involved_vars(c))
            if (v < 0 || v >= nvars)
                what =
                    "refers to variable " + std::to_string(v) + ", which the model does not have";
        if ((c.kind == Kind::Linear || c.kind == Kind::LinearReif) &&
            c.coefs.size() != c.vars.size())
            what = "has " + std::to_string(c.coefs.size()) + " coefficients for " +
                   std::to_string(c.vars.size()) + " variables";
        // Checks both directions: a kind that needs a result or index must have one, and a kind
        // that does not must leave it negative. A stray target is refused as well.
        if (needs_target != (c.target >= 0) || needs_index != (c.index >= 0))
            what = "lacks its result or index variable, or has one it does not use";
        if ((c.kind == Kind::ElementVar2d) != (c.index2 >= 0) ||
            (c.kind == Kind::ElementVar2d && c.columns <= 0))
            what = "lacks its column or its row width, or has one it does not use";
        if (c.kind == Kind::Clause && c.npos > c.vars.size())
            what = "has more positive literals than literals";
        if (c.kind == Kind::Relation && !c.holds) what = "has no predicate";
        if (!what.empty()) {
            error = c.origin + ": " + what;
            return false;
        }
    }
    if (model.goal() != FdModel::Goal::Satisfy &&
        (model.objective() < 0 || model.objective() >= nvars)) {
        error = "the objective is not a variable of the model";
        return false;
    }
    return true;
}

} // namespace

// Returns false only with an error text, when the model is malformed or too large. A model shown
// to have no solution returns true with out.unsatisfiable set, so callers must test that flag
// before using the network.
bool compile(const FdModel& model, const CompileLimits& limits, Compiled& out, std::string& error) {
    out = Compiled();
    if (!well_formed(model, error)) return false;
    // Presolve works on its own copy of the domains.
    double copy = 0;
    for (const FdVariable& v : model.vars())
        copy += 48 + 8.0 * static_cast<double>(v.domain.size());
    if (copy > limits.memory_bytes) {
        error = "the model's domains alone would need " + memory_text(copy) +
                " of memory to compile, more than the limit of " + memory_text(limits.memory_bytes);
        return false;
    }
    const ConstraintMeaning meaning(model);
    Presolve presolve(model, meaning);
    std::string reason;
    const auto unsatisfiable = [&](const std::string& why) {
        // The notes are taken out before the reset, which discards whatever a half-finished
        // compilation left in out. The bindings then get first domain values, so they keep the
        // model's size; a variable with an empty domain has no value to give and keeps the
        // default.
        std::vector<std::string> notes = std::move(out.notes);
        out = Compiled();
        out.notes = std::move(notes);
        out.unsatisfiable = true;
        out.unsat_reason = why;
        out.bindings.resize(model.vars().size());
        for (std::size_t v = 0; v < model.vars().size(); ++v)
            if (!model.vars()[v].domain.empty())
                out.bindings[v].fixed = model.vars()[v].domain.front();
        return true;
    };
    if (!presolve.run(reason, out.notes, limits.presolve)) return unsatisfiable(reason);
    try {
        Compiler compiler(model, meaning, presolve, limits, out);
        compiler.run();
    } catch (const CompileInfeasible& u) {
        return unsatisfiable(u.reason);
    } catch (const CompileRefusal& r) {
        error = r.message;
        out = Compiled();
        return false;
    }
    return true;
}

// Translates a solution back: labels holds one label per variable of the network, and the
// binding's list turns it into a value. With the shared numbering {1, 2, 4}, label 2 means the
// value 4. A variable outside the network returns its stored value, which for a free one is the
// first of its domain. For an unsatisfiable model the result is only that placeholder, not a
// solution.
FdValue model_value(const Compiled& c, FdVar v, const std::vector<unsigned>& labels) {
    const FdBinding& b = c.bindings[static_cast<std::size_t>(v)];
    if (b.csp_var < 0) return b.fixed;
    return b.values[labels[static_cast<std::size_t>(b.csp_var)]];
}
