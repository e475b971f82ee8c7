/*
 * Removes labels that no solution can use by repeating local checks until nothing changes. The
 * queue starts with every variable; taking one out checks the records around it, and each removal
 * goes through drop, which queues the changed variable again. A check that meets a contradiction
 * returns false, and run turns that into an unsatisfiable outcome naming a variable. The caller's
 * LabelSet is changed in place and stays partly pruned after such a failure.
 */
#include "search/pruning.h"

#include <deque>

namespace {

// The fixpoint: a variable whose labels changed is queued, and the records it is in are
// looked at again.
class Pruning {
  public:
    Pruning(const ProblemIndex& index, LabelSet& labels)
        : x_(index), p_(index.problem()), labels_(labels), queued_(index.variables(), 1) {
        for (unsigned v = 0; v < x_.variables(); ++v)
            queue_.push_back(v);
    }

    PruneOutcome run() {
        PruneOutcome out;
        // A variable that arrives without labels has to be caught here, since drop reports an
        // empty variable only when it removes the last label.
        for (unsigned v = 0; v < x_.variables(); ++v)
            if (labels_.size(v) == 0) return fail(out, v);
        // unit illegal tuples forbid one label for good
        for (const auto& tuple : p_.illegal)
            if (tuple.size() == 1 && !drop(tuple[0].var, tuple[0].val))
                return fail(out, tuple[0].var);
        // This ends because labels are only removed, and a variable returns to the queue only when
        // it has lost one.
        while (!queue_.empty()) {
            const unsigned v = queue_.front();
            queue_.pop_front();
            // Cleared before the checks, so that a label v loses during them queues v again.
            queued_[v] = 0;
            if (!revise_around(v)) return fail(out, failed_);
        }
        out.removed = removed_;
        return out;
    }

  private:
    PruneOutcome& fail(PruneOutcome& out, unsigned var) {
        out.unsatisfiable = true;
        out.empty_variable = var;
        out.removed = removed_;
        return out;
    }

    // Removes a label; false when its variable is left without any.
    bool drop(unsigned var, unsigned val) {
        // A label already gone is no failure and is not counted twice in removed_.
        if (!labels_.remove(var, val)) return true;
        ++removed_;
        if (!queued_[var]) {
            queued_[var] = 1;
            queue_.push_back(var);
        }
        if (labels_.size(var) > 0) return true;
        failed_ = var;
        return false;
    }
    bool fixed_to(unsigned var, unsigned val) const {
        return labels_.size(var) == 1 && labels_.has(var, val);
    }

    bool revise_around(unsigned v) {
        for (unsigned m : x_.matrices(v)) {
            const CspProblem::Matrix& mx = p_.matrices[m];
            if (!revise(mx, false) || !revise(mx, true)) return false;
        }
        for (unsigned i : x_.pairs(v)) {
            const auto& pair = p_.pairs[i];
            // For the pair x=1, y=3, label 3 leaves y once x has only label 1. If both sides are
            // fixed, the drop empties y and the contradiction shows.
            if (fixed_to(pair.first.var, pair.first.val) && !drop(pair.second.var, pair.second.val))
                return false;
            if (fixed_to(pair.second.var, pair.second.val) && !drop(pair.first.var, pair.first.val))
                return false;
        }
        for (unsigned i : x_.illegal(v))
            if (!tuple(p_.illegal[i])) return false;
        for (unsigned i : x_.at_most(v))
            if (!at_most(i)) return false;
        for (unsigned i : x_.at_least(v))
            if (!at_least(i)) return false;
        return true;
    }

    // The labels of one side of a matrix that no label of the other side allows go.
    bool revise(const CspProblem::Matrix& m, bool second_side) {
        const unsigned var = second_side ? m.second : m.first;
        const unsigned other = second_side ? m.first : m.second;
        for (unsigned a = 0; a < x_.domain(var); ++a) {
            if (!labels_.has(var, a)) continue;
            bool supported = false;
            // With a not-equal matrix and the other variable down to label 2, only label 2 finds
            // no support here and goes.
            for (unsigned b = 0; b < x_.domain(other) && !supported; ++b)
                supported = labels_.has(other, b) &&
                            (second_side ? x_.allowed(m, b, a) : x_.allowed(m, a, b));
            if (!supported && !drop(var, a)) return false;
        }
        return true;
    }

    // Every label of the tuple but one certain: that one goes.
    bool tuple(const std::vector<CspLabel>& labels) {
        std::size_t certain = 0;
        const CspLabel* open = nullptr;
        for (const CspLabel& l : labels) {
            if (fixed_to(l.var, l.val))
                ++certain;
            else
                open = &l;
        }
        if (certain == labels.size()) {
            // The tuple was reached through one of its variables, so it has a front.
            failed_ = labels.front().var;
            return false;
        }
        // With two of three labels fixed, open is the third and must go; with two still open
        // nothing follows yet.
        if (certain + 1 == labels.size()) return drop(open->var, open->val);
        return true;
    }

    // True when the variable will take one of vals whichever label it ends with, while may_count
    // asks only whether it still can.
    bool only_counted(unsigned var, const std::vector<unsigned>& vals) const {
        for (unsigned a = 0; a < x_.domain(var); ++a)
            if (labels_.has(var, a) && !x_.counted(vals, a)) return false;
        return true;
    }
    bool may_count(unsigned var, const std::vector<unsigned>& vals) const {
        for (unsigned a : vals)
            if (a < x_.domain(var) && labels_.has(var, a)) return true;
        return false;
    }

    // As many variables as the bound take its values for certain: no other may.
    bool at_most(unsigned i) {
        const CspProblem::Cardinality& c = p_.at_most[i];
        const std::vector<unsigned>& vals = x_.most_vals(i);
        // With bound 2, three certain variables are a contradiction, one proves nothing yet, and
        // exactly two cost the others every counted value.
        unsigned certain = 0;
        for (unsigned v : c.vars)
            certain += only_counted(v, vals) ? 1 : 0;
        if (certain > c.bound) {
            failed_ = c.vars.front();
            return false;
        }
        if (certain < c.bound) return true;
        for (unsigned v : c.vars) {
            // A variable that gets past this line still has a label outside vals, so the drops
            // below cannot empty it.
            if (only_counted(v, vals)) continue;
            for (unsigned a : vals)
                if (a < x_.domain(v) && !drop(v, a)) return false;
        }
        return true;
    }

    // Only as many variables as the bound can take its values: each must.
    bool at_least(unsigned i) {
        const CspProblem::Cardinality& c = p_.at_least[i];
        const std::vector<unsigned>& vals = x_.least_vals(i);
        // With bound 2, one candidate is a contradiction, three leave the record open, and exactly
        // two must both keep to the counted values.
        unsigned possible = 0;
        for (unsigned v : c.vars)
            possible += may_count(v, vals) ? 1 : 0;
        if (possible < c.bound) {
            failed_ = c.vars.empty() ? 0 : c.vars.front();
            return false;
        }
        if (possible > c.bound) return true;
        for (unsigned v : c.vars) {
            // The variables left have a counted label, which the loop below keeps. With bound 0
            // and no candidate, every variable is skipped.
            if (!may_count(v, vals)) continue;
            for (unsigned a = 0; a < x_.domain(v); ++a)
                if (!x_.counted(vals, a) && !drop(v, a)) return false;
        }
        return true;
    }

    const ProblemIndex& x_;
    const CspProblem& p_;
    LabelSet& labels_;
    std::deque<unsigned> queue_;
    // 1 while the variable is in queue_, so it waits there at most once.
    std::vector<char> queued_;
    std::size_t removed_ = 0;
    // Set just before a check returns false, and read by run only then.
    unsigned failed_ = 0;
};

} // namespace

PruneOutcome prune(const ProblemIndex& index, LabelSet& labels) {
    // an at-least record over no variable is never queued
    for (const CspProblem::Cardinality& c : index.problem().at_least)
        if (c.vars.size() < c.bound) {
            // Returned before any label is touched, so the caller's set is as it came.
            PruneOutcome out;
            out.unsatisfiable = true;
            out.empty_variable = c.vars.empty() ? 0 : c.vars.front();
            return out;
        }
    Pruning pruning(index, labels);
    return pruning.run();
}
