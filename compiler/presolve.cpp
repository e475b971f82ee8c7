// SPDX-License-Identifier: MIT
#include "compiler/presolve.h"

#include <algorithm>
#include <climits>

namespace {

// Enough steps for every model that compiles in seconds; a pathological one (bounds
// shaved one value at a time over huge domains) stops here and is compiled as it stands.
constexpr double PRESOLVE_WORK = 3e8;
// Each round merges equal variables and then propagates. Values fixed in one round can reduce a
// longer equation to x = y for the next.
constexpr int UNIFY_ROUNDS = 5;
// Scopes of up to this many open variables and tuples are pruned to supported values.
constexpr std::size_t SUPPORT_SCOPE = 3;
// Inclusive: three domains of 16 values give exactly 4096 tuples and are still enumerated.
constexpr double SUPPORT_TUPLES = 4096;
// The complement, not the mirror image: `<` becomes `>=`. linear_reif() posts it when the target
// is fixed to 0 and the constraint is not just an implication.
FdRel negated(FdRel r) {
    switch (r) {
    case FdRel::Eq:
        return FdRel::Ne;
    case FdRel::Ne:
        return FdRel::Eq;
    case FdRel::Lt:
        return FdRel::Ge;
    case FdRel::Le:
        return FdRel::Gt;
    case FdRel::Gt:
        return FdRel::Le;
    case FdRel::Ge:
        return FdRel::Lt;
    }
    return r;
}

} // namespace

// Every variable starts as its own representative with a copy of its domain, so pruning leaves the
// model unchanged.
Presolve::Presolve(const FdModel& model, const ConstraintMeaning& meaning)
    : model_(model), meaning_(meaning) {
    const std::size_t n = model.vars().size();
    parent_.resize(n);
    dom_.resize(n);
    for (std::size_t v = 0; v < n; ++v) {
        parent_[v] = static_cast<int>(v);
        dom_[v] = model.vars()[v].domain;
    }
    done_.assign(model.constraints().size(), 0);
    queued_.assign(model.constraints().size(), 0);
    // A representative counts as marked when its stamp equals stamp_now_. Raising stamp_now_ drops
    // all marks at once, so each marking pass must raise it first.
    stamp_.assign(n, 0);
    position_.assign(n, 0);
}

std::string Presolve::name(int rep) const {
    const std::string& own = model_.vars()[std::size_t(rep)].name;
    return own.empty() ? std::string("an introduced variable") : own;
}

// Returns the representative, shortening the path by making visited nodes point to their
// grandparent. With 4 -> 3 -> 2 -> 1, find(4) links 4 to 2 and returns 1. Domains must be read
// through it, since merged variables have theirs emptied.
int Presolve::find(int v) {
    while (parent_[std::size_t(v)] != v) {
        parent_[std::size_t(v)] = parent_[std::size_t(parent_[std::size_t(v)])];
        v = parent_[std::size_t(v)];
    }
    return v;
}

// Merges two classes and keeps the values both allow. It does not wake any constraint, so
// watch_all() has to follow, as it does in run().
void Presolve::unite(int a, int b, const std::string& origin) {
    a = find(a);
    b = find(b);
    if (a == b) return;
    // The named one (the first when both are) stays the representative: its name is shown.
    const bool a_named = !model_.vars()[std::size_t(a)].name.empty();
    const bool b_named = !model_.vars()[std::size_t(b)].name.empty();
    // After this `a` survives. Of 7 and 3, both named, 3 stays; if 7 alone has a name, 7 stays.
    if ((b_named && !a_named) || (b_named == a_named && b < a)) std::swap(a, b);
    // The intersection relies on both domains being sorted.
    std::vector<FdValue> both;
    std::set_intersection(dom_[std::size_t(a)].begin(), dom_[std::size_t(a)].end(),
                          dom_[std::size_t(b)].begin(), dom_[std::size_t(b)].end(),
                          std::back_inserter(both));
    // Thrown before the parent or a domain changes.
    if (both.empty())
        throw Unsat{origin + " makes " + name(a) + " equal to " + name(b) +
                    ", but their domains share no value"};
    parent_[std::size_t(b)] = a;
    dom_[std::size_t(b)].clear();
    dom_[std::size_t(b)].shrink_to_fit();
    // The intersection is a subset of a's domain, so an equal size means the same values.
    if (both.size() != dom_[std::size_t(a)].size()) dom_[std::size_t(a)] = std::move(both);
    ++unified_;
}

// `x = y` in any of its linear forms (a*x - a*y = 0 once fixed variables are substituted).
bool Presolve::unify_equalities() {
    bool any = false;
    const auto& cs = model_.constraints();
    for (std::size_t ci = 0; ci < cs.size(); ++ci) {
        const FdConstraint& c = cs[ci];
        if (done_[ci] || c.kind != FdConstraint::Kind::Linear || c.rel != FdRel::Eq) continue;
        // What the unfixed part must add up to: the right side less the fixed variables' share.
        FdWide rest = c.rhs;
        int r[2] = {-1, -1};
        FdWide k[2] = {0, 0};
        bool fits = true;
        // Gathers coefficients for at most two unfixed representatives and gives up at a third.
        // For 2x - 2y + z = 5 with z fixed to 5, rest is 0 and k is {2, -2}, so x and y are
        // merged.
        for (std::size_t i = 0; i < c.vars.size() && fits; ++i) {
            const int rv = find(c.vars[i]);
            if (dom_[std::size_t(rv)].size() == 1) {
                rest -= FdWide(c.coefs[i]) * dom_[std::size_t(rv)][0];
            } else if (r[0] < 0 || r[0] == rv) {
                r[0] = rv;
                // Adds up, because variables merged earlier may occur several times under one
                // representative.
                k[0] += c.coefs[i];
            } else if (r[1] < 0 || r[1] == rv) {
                r[1] = rv;
                k[1] += c.coefs[i];
            } else {
                fits = false;
            }
        }
        // Opposite nonzero coefficients with nothing left over mean exact equality. An equation
        // with fewer than two unfixed representatives is left to propagation.
        if (!fits || rest != 0 || r[1] < 0 || k[0] == 0 || k[0] != -k[1]) continue;
        unite(r[0], r[1], c.origin);
        // Sharing one representative makes the equation hold for every value, so nothing of it
        // remains to compile.
        done_[ci] = 1;
        any = true;
    }
    return any;
}

// Watch lists are keyed by representative and go stale after a merge, so they are rebuilt whole.
// Each unsettled constraint is queued as well, which covers the domains that unite() narrowed.
void Presolve::watch_all() {
    watch_.assign(dom_.size(), {});
    const auto& cs = model_.constraints();
    for (std::size_t ci = 0; ci < cs.size(); ++ci) {
        if (done_[ci]) continue;
        ++stamp_now_;
        for (FdVar v : involved_vars(cs[ci])) {
            const int r = find(v);
            // Merged variables of one constraint share a representative, which must list the
            // constraint once.
            if (stamp_[std::size_t(r)] == stamp_now_) continue;
            stamp_[std::size_t(r)] = stamp_now_;
            watch_[std::size_t(r)].push_back(static_cast<int>(ci));
        }
        enqueue(ci);
    }
}

// The flag keeps a constraint from standing in the queue twice, however many of its domains
// shrink.
void Presolve::enqueue(std::size_t ci) {
    if (done_[ci] || queued_[ci]) return;
    queued_[ci] = 1;
    queue_.push_back(ci);
}

// `values` must be a sorted subset of the current domain: an equal size is taken as no change. A
// real change wakes every constraint watching the variable, including the one that is running, so
// pruning repeats until nothing moves.
void Presolve::set_domain(int rep, std::vector<FdValue> values, const std::string& origin) {
    std::vector<FdValue>& d = dom_[std::size_t(rep)];
    if (values.size() == d.size()) return;
    // An emptied domain ends presolve: run() catches this and returns false.
    if (values.empty()) throw Unsat{origin + " leaves " + name(rep) + " no value"};
    work_ += static_cast<double>(d.size());
    d = std::move(values);
    for (int ci : watch_[std::size_t(rep)])
        enqueue(std::size_t(ci));
}

void Presolve::keep_range(int rep, FdWide lo, FdWide hi, const std::string& origin) {
    const std::vector<FdValue>& d = dom_[std::size_t(rep)];
    // Avoids a copy when the bounds cut nothing. The domain must not be empty, as both ends are
    // read.
    if (lo <= d.front() && hi >= d.back()) return;
    std::vector<FdValue> kept;
    for (FdValue v : d)
        if (v >= lo && v <= hi) kept.push_back(v);
    set_domain(rep, std::move(kept), origin);
}

// Returns false with `reason` set when the model is shown to have no solution, otherwise true with
// a summary in `notes`. Without `shrink` it still rejects empty domains, but merges and prunes
// nothing.
bool Presolve::run(std::string& reason, std::vector<std::string>& notes, bool shrink) {
    try {
        // Comes first because later steps read the first and last value of a domain unchecked.
        for (std::size_t v = 0; v < dom_.size(); ++v)
            if (dom_[v].empty())
                throw Unsat{"variable " + name(static_cast<int>(v)) + " has an empty domain"};
        for (int round = 0; round < UNIFY_ROUNDS && shrink; ++round) {
            // The first round propagates even if nothing was merged; later rounds need a new merge
            // to be worth running.
            if (!unify_equalities() && round > 0) break;
            watch_all();
            propagate();
            if (out_of_work_) break;
        }
    } catch (const Unsat& u) {
        reason = u.reason;
        return false;
    }
    // Flattens the classes, so that afterwards parent_[v] is the representative itself.
    for (std::size_t v = 0; v < parent_.size(); ++v)
        parent_[v] = find(static_cast<int>(v));
    std::size_t fixed_vars = 0, done = 0;
    // Counts representatives alone; variables merged into another appear in the unified figure.
    for (std::size_t v = 0; v < parent_.size(); ++v)
        fixed_vars += parent_[v] == static_cast<int>(v) && dom_[v].size() == 1;
    for (char d : done_)
        done += d != 0;
    notes.push_back("presolve: " + std::to_string(fixed_vars) + " variables fixed, " +
                    std::to_string(unified_) + " unified, " + std::to_string(done) +
                    " constraints settled");
    if (out_of_work_)
        notes.push_back("presolve stopped after its bound of work; the rest is compiled as is");
    return true;
}

// Works through the queue, first in first out, until no domain changes or the work bound is
// passed. Stopping early is sound: removed values were impossible, and unsettled constraints stay
// marked as not done.
void Presolve::propagate() {
    while (!queue_.empty()) {
        if (work_ > PRESOLVE_WORK) {
            out_of_work_ = true;
            // A flag left set would keep its constraint from being queued again.
            for (std::size_t ci : queue_)
                queued_[ci] = 0;
            queue_.clear();
            return;
        }
        const std::size_t ci = queue_.front();
        queue_.pop_front();
        // Cleared before the constraint runs, so that its own pruning can queue it again.
        queued_[ci] = 0;
        if (!done_[ci]) propagate_one(ci);
    }
}

// Tries the strongest cheap method first: enumeration of a small scope, then direct testing when
// at most one variable is open, then the rule for the kind. A constraint marked done holds for all
// values left.
void Presolve::propagate_one(std::size_t ci) {
    const FdConstraint& c = model_.constraints()[ci];
    const std::vector<FdVar> inv = involved_vars(c);
    work_ += static_cast<double>(inv.size()) + 1;
    // The representatives not fixed yet.
    ++stamp_now_;
    // Distinct representatives with more than one value; merged variables count once.
    std::vector<int> open;
    for (FdVar v : inv) {
        const int r = find(v);
        if (dom_[std::size_t(r)].size() == 1 || stamp_[std::size_t(r)] == stamp_now_) continue;
        stamp_[std::size_t(r)] = stamp_now_;
        open.push_back(r);
    }
    // Linear and all-different have their own, cheaper pruning (a colouring has a million
    // x != y, which support would not shrink).
    const bool own_pruning =
        c.kind == FdConstraint::Kind::Linear || c.kind == FdConstraint::Kind::AllDifferent;
    // When supports() returns false it may still have pruned, and the kind's own rule then runs on
    // the smaller domains.
    if (!own_pruning && open.size() > 1 && open.size() <= SUPPORT_SCOPE &&
        supports(ci, inv, open)) {
        done_[ci] = 1;
        return;
    }
    if (open.size() <= 1) {
        std::vector<FdValue> values(inv.size());
        // The value itself for a fixed variable; for the open one a placeholder that the loop
        // below replaces.
        for (std::size_t i = 0; i < inv.size(); ++i)
            values[i] = dom_[std::size_t(find(inv[i]))][0];
        if (open.empty()) {
            if (!meaning_.holds(ci, values.data()))
                throw Unsat{c.origin + " does not hold for the values its variables are fixed to"};
        } else {
            const int r = open[0];
            std::vector<FdValue> kept;
            for (FdValue a : dom_[std::size_t(r)]) {
                // Every role of the open variable takes the value together: for x + x = 6 both
                // roles get 3.
                for (std::size_t i = 0; i < inv.size(); ++i)
                    if (find(inv[i]) == r) values[i] = a;
                if (meaning_.holds(ci, values.data())) kept.push_back(a);
            }
            work_ += static_cast<double>(dom_[std::size_t(r)].size() * inv.size());
            // With one open variable the filter is exact, so the constraint is finished. The
            // change may queue this constraint again, but propagate() skips it once it is done.
            set_domain(r, std::move(kept), c.origin);
        }
        done_[ci] = 1;
        return;
    }
    bool settled = false;
    switch (c.kind) {
    case FdConstraint::Kind::Linear:
        settled = linear(c.coefs, c.vars, c.rel, c.rhs, c.origin);
        break;
    case FdConstraint::Kind::LinearReif:
        settled = linear_reif(c);
        break;
    case FdConstraint::Kind::Element:
        settled = element(c);
        break;
    case FdConstraint::Kind::AllDifferent:
        settled = all_different(c);
        break;
    default:
        break;
    }
    if (settled) done_[ci] = 1;
}

// Keeps the values of a small scope that some tuple of the domains satisfying the constraint
// uses; true when every tuple satisfies it (nothing left to compile).
bool Presolve::supports(std::size_t ci, const std::vector<FdVar>& inv,
                        const std::vector<int>& open) {
    // A double, so that large domains cannot wrap the product and slip under the limit.
    double product = 1;
    for (int r : open)
        product *= static_cast<double>(dom_[std::size_t(r)].size());
    // Means not settled, with the domains untouched.
    if (product > SUPPORT_TUPLES) return false;
    work_ += product * static_cast<double>(inv.size());
    std::vector<std::size_t> role(inv.size()); // position in `open`, or open.size() when fixed
    std::vector<FdValue> values(inv.size());
    for (std::size_t i = 0; i < inv.size(); ++i) {
        const int r = find(inv[i]);
        role[i] = std::size_t(std::find(open.begin(), open.end(), r) - open.begin());
        // Fixed roles keep this value throughout; the loop rewrites the open ones.
        values[i] = dom_[std::size_t(r)][0];
    }
    std::vector<std::vector<char>> used(open.size());
    for (std::size_t k = 0; k < open.size(); ++k)
        used[k].assign(dom_[std::size_t(open[k])].size(), 0);
    std::vector<std::size_t> at(open.size(), 0);
    bool always = true;
    // Counts through the tuples like an odometer, the last variable turning fastest.
    for (;;) {
        for (std::size_t i = 0; i < inv.size(); ++i)
            if (role[i] < open.size()) values[i] = dom_[std::size_t(open[role[i]])][at[role[i]]];
        if (meaning_.holds(ci, values.data())) {
            for (std::size_t k = 0; k < open.size(); ++k)
                used[k][at[k]] = 1;
        } else {
            always = false;
        }
        std::size_t k = open.size();
        // With sizes 2 and 3, (0, 2) resets the last position and moves on to (1, 0). After (1, 2)
        // both wrap and k runs below zero to the largest size_t, which ends the loop.
        while (k-- > 0 && ++at[k] == dom_[std::size_t(open[k])].size())
            at[k] = 0;
        if (k == static_cast<std::size_t>(-1)) break;
    }
    const std::string& origin = model_.constraints()[ci].origin;
    // If no tuple satisfied the constraint, the first domain comes out empty and set_domain()
    // throws.
    for (std::size_t k = 0; k < open.size(); ++k) {
        std::vector<FdValue> kept;
        const std::vector<FdValue>& d = dom_[std::size_t(open[k])];
        for (std::size_t j = 0; j < d.size(); ++j)
            if (used[k][j]) kept.push_back(d[j]);
        set_domain(open[k], std::move(kept), origin);
    }
    // True implies that nothing was pruned. After pruning the result is false, but the change
    // queues the constraint again and a later pass may find it settled.
    return always;
}

// 1 always holds, 0 never, -1 undecided (from the bounds of the domains).
int Presolve::linear_status(const std::vector<FdValue>& coefs, const std::vector<FdVar>& vars,
                            FdRel rel, FdValue rhs) {
    FdWide lo = 0, hi = 0;
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const std::vector<FdValue>& d = dom_[std::size_t(find(vars[i]))];
        // A negative coefficient swaps the ends: -2x with x in 1..4 gives -2 and -8, hence the min
        // and max.
        const FdWide a = FdWide(coefs[i]) * d.front(), b = FdWide(coefs[i]) * d.back();
        lo += std::min(a, b);
        hi += std::max(a, b);
    }
    // Unified variables make the bounds loose, never wrong.
    bool all = true, none = true;
    // A bound that satisfies the relation clears `none`, one that breaks it clears `all`.
    for (FdWide probe : {lo, hi}) {
        (rel_holds(probe, rel, rhs) ? none : all) = false;
    }
    switch (rel) {
    case FdRel::Eq:
        // Equality needs more than its ends: the sum may skip rhs or pass through it, so rhs
        // inside the bounds stays undecided.
        if (lo == hi && lo == rhs) return 1;
        if (rhs < lo || rhs > hi) return 0;
        return -1;
    case FdRel::Ne:
        if (lo == hi && lo == rhs) return 0;
        if (rhs < lo || rhs > hi) return 1;
        return -1;
    default:
        // A sum in 3..8 against `<= 5` holds at 3 and fails at 8, so it is undecided.
        return all ? 1 : none ? 0 : -1; // monotone relations: both ends decide
    }
}

// Returns true when the relation holds for all values left, throws when it holds for none by the
// bounds, and otherwise narrows each variable by what the others can contribute.
bool Presolve::linear(const std::vector<FdValue>& coefs, const std::vector<FdVar>& vars, FdRel rel,
                      FdValue rhs, const std::string& origin) {
    // Nothing is pruned here for `!=`. Once a single variable is open, propagate_one() filters its
    // values directly.
    if (rel == FdRel::Ne) return linear_status(coefs, vars, rel, rhs) == 1;
    FdWide lo = -WIDE_INF, hi = WIDE_INF;
    if (rel == FdRel::Eq) lo = hi = rhs;
    if (rel == FdRel::Le) hi = rhs;
    // Values are integers, so a strict relation moves the bound by one. Widening first avoids
    // overflow at the end of the 64-bit range.
    if (rel == FdRel::Lt) hi = FdWide(rhs) - 1;
    if (rel == FdRel::Ge) lo = rhs;
    if (rel == FdRel::Gt) lo = FdWide(rhs) + 1;
    // Terms per representative, so that x + x counts as 2x.
    std::vector<int> reps;
    // May end up 0 when merged variables cancel, as in x - y; such a term is skipped below to
    // avoid dividing by zero.
    std::vector<FdWide> k;
    ++stamp_now_;
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const int r = find(vars[i]);
        std::size_t at = reps.size();
        if (stamp_[std::size_t(r)] == stamp_now_) {
            // position_ is meaningful just under the current stamp, since older passes leave their
            // entries behind.
            at = position_[std::size_t(r)];
        } else {
            stamp_[std::size_t(r)] = stamp_now_;
            position_[std::size_t(r)] = at;
            reps.push_back(r);
            k.push_back(0);
        }
        k[at] += coefs[i];
    }
    std::vector<FdWide> tmin(reps.size()), tmax(reps.size());
    FdWide smin = 0, smax = 0;
    for (std::size_t t = 0; t < reps.size(); ++t) {
        const std::vector<FdValue>& d = dom_[std::size_t(reps[t])];
        const FdWide a = k[t] * d.front(), b = k[t] * d.back();
        tmin[t] = std::min(a, b);
        tmax[t] = std::max(a, b);
        smin += tmin[t];
        smax += tmax[t];
    }
    if (smin >= lo && smax <= hi) return true;
    if (smin > hi || smax < lo) throw Unsat{origin + " cannot hold within its variables' domains"};
    for (std::size_t t = 0; t < reps.size(); ++t) {
        if (k[t] == 0) continue;
        // Takes the other terms at their extremes. For 2x + 3y <= 12 with x in 0..10 and y in
        // 1..4, the others' minimum is 3, so 2x <= 9 and x <= 4. The sums are not refreshed within
        // the loop: that is looser but correct, and a narrowed domain queues the constraint again.
        const FdWide tl = lo - (smax - tmax[t]), th = hi - (smin - tmin[t]);
        FdWide xl, xh;
        // The lower end is rounded up and the upper end down, so no fractional bound lets in an
        // extra integer. An unlimited side is passed on as infinite instead of being divided.
        if (k[t] > 0) {
            xl = lo <= -WIDE_INF / 2 ? -WIDE_INF : ceil_div(tl, k[t]);
            xh = hi >= WIDE_INF / 2 ? WIDE_INF : floor_div(th, k[t]);
        } else {
            // Dividing by a negative coefficient swaps the ends: -2x <= 6 gives x >= -3, so the
            // lower end comes from th.
            xl = hi >= WIDE_INF / 2 ? -WIDE_INF : ceil_div(th, k[t]);
            xh = lo <= -WIDE_INF / 2 ? WIDE_INF : floor_div(tl, k[t]);
        }
        keep_range(reps[t], xl, xh, origin);
    }
    return false;
}

// Links a target, true when nonzero, to a linear relation. A fixed target leaves a plain relation
// to enforce; an open one can be decided once the relation's bounds are.
bool Presolve::linear_reif(const FdConstraint& c) {
    const int b = find(c.target);
    const std::vector<FdValue>& bd = dom_[std::size_t(b)];
    if (bd.size() == 1) {
        if (bd[0] != 0) return linear(c.coefs, c.vars, c.rel, c.rhs, c.origin);
        // An implication with a false condition demands nothing.
        if (c.implied) return true;
        return linear(c.coefs, c.vars, negated(c.rel), c.rhs, c.origin);
    }
    const int status = linear_status(c.coefs, c.vars, c.rel, c.rhs);
    if (status < 0) return false;
    // The relation holds anyway, so an implication leaves the target free.
    if (status == 1 && c.implied) return true;
    std::vector<FdValue> kept;
    // Keeps the nonzero values if the relation holds throughout, or just 0 if it cannot hold.
    // Should the target lack such a value, set_domain() throws.
    for (FdValue v : bd)
        if ((v != 0) == (status == 1)) kept.push_back(v);
    set_domain(b, std::move(kept), c.origin);
    return true;
}

// Filters index and target against each other. With base 1, table {5, 7, 5}, index 0..3 and target
// {5, 6}, the index keeps {1, 3} and the target {5}.
bool Presolve::element(const FdConstraint& c) {
    const int ix = find(c.index), tg = find(c.target);
    const std::vector<FdValue>& target = dom_[std::size_t(tg)];
    std::vector<FdValue> index_kept, reachable;
    for (FdValue a : dom_[std::size_t(ix)]) {
        // Subtracted in wide arithmetic, so an extreme index or base cannot overflow before the
        // range test.
        const FdWide at = FdWide(a) - c.base;
        if (at < 0 || at >= FdWide(c.table.size())) continue;
        const FdValue r = c.table[std::size_t(at)];
        if (!std::binary_search(target.begin(), target.end(), r)) continue;
        index_kept.push_back(a);
        reachable.push_back(r);
    }
    // Different indices can give the same entry. Domains must be sorted and distinct, and
    // set_domain() compares sizes.
    std::sort(reachable.begin(), reachable.end());
    reachable.erase(std::unique(reachable.begin(), reachable.end()), reachable.end());
    work_ += static_cast<double>(dom_[std::size_t(ix)].size() + target.size());
    set_domain(ix, std::move(index_kept), c.origin);
    set_domain(tg, std::move(reachable), c.origin);
    // Not settled: the remaining pairs of index and target still have to match.
    return false;
}

// Removes the values of fixed variables from the open ones. It does not look for groups of open
// variables that compete for too few values.
bool Presolve::all_different(const FdConstraint& c) {
    std::vector<FdValue> taken;
    std::vector<int> open;
    ++stamp_now_;
    for (FdVar v : c.vars) {
        const int r = find(v);
        // Meeting a representative twice means two members are equal, which no value can satisfy.
        if (stamp_[std::size_t(r)] == stamp_now_)
            throw Unsat{c.origin + " needs " + name(r) + " to differ from a variable equal to it"};
        stamp_[std::size_t(r)] = stamp_now_;
        if (dom_[std::size_t(r)].size() == 1)
            taken.push_back(dom_[std::size_t(r)][0]);
        else
            open.push_back(r);
    }
    // Sorting brings equal values together for the duplicate test and is required by the
    // set_difference() below.
    std::sort(taken.begin(), taken.end());
    const auto twice = std::adjacent_find(taken.begin(), taken.end());
    if (twice != taken.end())
        throw Unsat{c.origin + " has two variables fixed to " + std::to_string(*twice)};
    if (taken.empty()) return false;
    // A variable that becomes fixed here is not added to `taken`. With 3 taken, {3, 4} shrinks to
    // {4}; that change queues the constraint again, and the next run removes 4 elsewhere.
    for (int r : open) {
        const std::vector<FdValue>& d = dom_[std::size_t(r)];
        work_ += static_cast<double>(taken.size());
        // Looks for a shared value first, so that an unaffected domain is not copied.
        bool hit = false;
        for (FdValue t : taken)
            if (std::binary_search(d.begin(), d.end(), t)) {
                hit = true;
                break;
            }
        if (!hit) continue;
        std::vector<FdValue> kept;
        std::set_difference(d.begin(), d.end(), taken.begin(), taken.end(),
                            std::back_inserter(kept));
        set_domain(r, std::move(kept), c.origin);
    }
    // Open variables must still differ among themselves. The constraint is settled in
    // propagate_one() once at most one of them is open.
    return false;
}
