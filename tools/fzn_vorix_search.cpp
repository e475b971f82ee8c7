// SPDX-License-Identifier: MIT
#include "tools/fzn_vorix_search.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <iostream>
#include <memory>
#include <set>

#include "constraints/linear.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "flatzinc/fzn_output.h"
#include "batch/experiment.h"
#include "search/complete_search.h"
#include "tools/fzn_vorix_proof.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sets a flag for as long as it lives.
class Raised {
  public:
    explicit Raised(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
    ~Raised() { flag_ = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

  private:
    std::atomic<bool>& flag_;
};

// The network's loader writes its refusal on stderr as well as in load_error; the search
// hands it to its caller, who says it once.
class QuietStderr {
  public:
    QuietStderr() : kept_(std::cerr.rdbuf(nullptr)) {}
    ~QuietStderr() { std::cerr.rdbuf(kept_); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    std::streambuf* kept_;
};

// Loads the compiled problem quietly (the nodes' own reports are not the solver's output);
// false, with the reason in error, when the network refuses it.
bool load_compiled(VORIX& network, const CspProblem& problem, std::string& error) {
    network.program_name = "fzn-vorix";
    QuietStderr quiet;
    if (network.load(problem, "the compiled model")) return true;
    error = network.load_error;
    return false;
}

} // namespace

FznSearch::FznSearch(FlatZincModel& model, const SearchSettings& settings, OnSolution on_solution)
    : fzn_(model), settings_(settings), on_solution_(std::move(on_solution)) {}

FznSearch::~FznSearch() = default;

void FznSearch::become(const SearchSettings& settings, OnSolution on_solution) {
    settings_ = settings;
    on_solution_ = std::move(on_solution);
}

bool FznSearch::optimising() const {
    return fzn_.model.goal() != FdModel::Goal::Satisfy;
}

void FznSearch::forget_problem() {
    objective_node_ = expression_node_ = nullptr;
    has_expression_ = false;
    network_.reset();
    judge_.reset();
    searched_.reset();
    compiled_.reset();
    possible_ = LabelSet();
    objective_var_ = -1;
    unsatisfiable_ = false;
    started_ = go_on_ = false;
    proof_tried_ = false;
    prepared_ = false;
}

// The objective's variable gets a node of its own: sign x value <= bound, the bound at first
// past every value (the node always holds, and the network runs as it would without it).
void FznSearch::add_objective_node(CspProblem& problem) {
    const FdModel& model = fzn_.model;
    if (!optimising() || model.objective() < 0) return;
    const FdBinding& b = compiled_->bindings[static_cast<std::size_t>(model.objective())];
    if (b.csp_var < 0 || b.values.empty()) return; // fixed or free: compiled again instead
    objective_sign_ = model.goal() == FdModel::Goal::Minimize ? 1 : -1;
    CspProblem::Linear::Term term;
    term.var = static_cast<unsigned>(b.csp_var);
    term.coefficient = static_cast<int>(objective_sign_);
    long long most = LLONG_MIN;
    for (FdValue v : b.values) {
        if (v > INT_MAX || v < -INT_MAX) return; // beyond the node's values
        term.values.push_back(static_cast<int>(v));
        most = std::max(most, objective_sign_ * v);
    }
    CspProblem::Linear bound;
    bound.terms.push_back(std::move(term));
    bound.relation = CspProblem::Linear::AtMost;
    bound.bound = most;
    // The last records, so that the network's list starts with them: without an order, the
    // records of the kinds after linear ones would come after them.
    if (problem.order.empty() &&
        (!problem.all_different.empty() || !problem.element.empty() || !problem.min_max.empty()))
        problem.for_each_record(
            [&](CspProblem::Record kind, std::size_t) { problem.order.push_back(kind); });
    CspProblem::Linear expression;
    if (defining_expression(expression)) {
        if (!problem.order.empty()) problem.order.push_back(CspProblem::Record::Linear);
        problem.linear.push_back(std::move(expression));
        has_expression_ = true;
    }
    if (!problem.order.empty()) problem.order.push_back(CspProblem::Record::Linear);
    problem.linear.push_back(std::move(bound));
    objective_var_ = b.csp_var;
}

// An objective defined by a linear equation of the model (p = sum c x, as a knapsack's profit)
// is bounded on that sum too: a node on the objective's variable alone, which follows the sum,
// ranks the other variables' labels by the equation only, and no weight changes that ranking.
// sign x p = sign x cp x rhs - sum sign x cp x c_j x_j, cp = +-1 the objective's coefficient:
// the node is sum (-sign x cp x c_j) x_j <= bound - sign x cp x rhs - (its fixed terms).
bool FznSearch::defining_expression(CspProblem::Linear& out) {
    const FdModel& model = fzn_.model;
    for (const FdConstraint& c : model.constraints()) {
        if (c.kind != FdConstraint::Kind::Linear || c.rel != FdRel::Eq) continue;
        int at = -1;
        for (std::size_t j = 0; j < c.vars.size(); ++j)
            if (c.vars[j] == model.objective()) at = at < 0 ? static_cast<int>(j) : -2;
        if (at < 0 || (c.coefs[at] != 1 && c.coefs[at] != -1)) continue;
        const long long factor = -objective_sign_ * c.coefs[at];
        long long shift = -objective_sign_ * c.coefs[at] * c.rhs;
        CspProblem::Linear e;
        std::set<int> seen; // a problem variable twice (unified model variables): not taken
        unsigned long long reach = 0;
        bool fits = true;
        for (std::size_t j = 0; j < c.vars.size() && fits; ++j) {
            if (static_cast<int>(j) == at) continue;
            const FdBinding& b = compiled_->bindings[static_cast<std::size_t>(c.vars[j])];
            const long long coefficient = factor * c.coefs[j];
            fits = coefficient > -INT_MAX && coefficient < INT_MAX;
            if (b.csp_var < 0) {
                shift -= coefficient * b.fixed;
                continue;
            }
            fits = fits && seen.insert(b.csp_var).second;
            if (!fits) break;
            CspProblem::Linear::Term t;
            t.var = static_cast<unsigned>(b.csp_var);
            t.coefficient = static_cast<int>(coefficient);
            unsigned long long most = 0;
            for (FdValue v : b.values) {
                fits = fits && v > -INT_MAX && v < INT_MAX;
                t.values.push_back(static_cast<int>(v));
                most = std::max(most, static_cast<unsigned long long>(v < 0 ? -v : v));
            }
            reach += most *
                     static_cast<unsigned long long>(coefficient < 0 ? -coefficient : coefficient);
            fits = fits && reach < (1ull << 61);
            e.terms.push_back(std::move(t));
        }
        if (!fits || e.terms.empty()) continue;
        e.relation = CspProblem::Linear::AtMost;
        e.bound = static_cast<long long>(reach); // holds until the first solution
        expression_shift_ = shift;
        out = std::move(e);
        return true;
    }
    return false;
}

bool FznSearch::prepare() {
    forget_problem();
    Raised loading(loading_);
    const auto start = std::chrono::steady_clock::now();
    compiled_ = std::make_unique<Compiled>();
    ++stats_.loads;
    if (!compile(fzn_.model, settings_.limits, *compiled_, error_)) return false;
    prepared_ = true;
    if (compiled_->unsatisfiable) {
        unsatisfiable_ = true;
        stats_.load_seconds += seconds_since(start);
        return true;
    }
    CspProblem problem = std::move(compiled_->problem);
    compiled_->problem = CspProblem();
    stats_.linear_nodes = problem.linear.size();
    stats_.all_different_nodes = problem.all_different.size();
    stats_.element_nodes = problem.element.size();
    stats_.min_max_nodes = problem.min_max.size();
    add_objective_node(problem);
    searched_ = std::make_shared<SearchedProblem>(std::move(problem));
    if (settings_.start.prune) {
        const PruneOutcome& pruned = searched_->prune();
        stats_.pruned = pruned.removed;
        unsatisfiable_ = pruned.unsatisfiable;
        possible_ = searched_->possible();
    }
    stats_.load_seconds += seconds_since(start);
    return true;
}

bool FznSearch::load_network() {
    if (!prepared_ || unsatisfiable_ || network_ || searched_->problem().domains.empty())
        return true;
    Raised loading(loading_);
    const auto start = std::chrono::steady_clock::now();
    auto network = std::make_unique<VORIX>();
    if (!load_compiled(*network, searched_->problem(), error_)) return false;
    stats_.nodes = network->num_constraints;
    // The objective's node came last: the list starts with it.
    objective_node_ = expression_node_ = nullptr;
    if (objective_var_ >= 0) {
        Islist_iter<Constraint> it(network->constraints);
        auto* node = dynamic_cast<LinearC*>(it());
        auto* expression = has_expression_ ? dynamic_cast<LinearC*>(it()) : nullptr;
        if (node && node->num_vars == 1 && node->vars[0] == unsigned(objective_var_) &&
            (!has_expression_ || expression)) {
            objective_node_ = node;
            expression_node_ = expression;
        }
    }
    network_ = std::move(network);
    started_ = go_on_ = false;
    stats_.load_seconds += seconds_since(start);
    return true;
}

FznSearch::Found FznSearch::solve_completely(Deadline& deadline,
                                             const volatile std::sig_atomic_t* stop,
                                             std::vector<unsigned>& labels) {
    CompleteSettings cs;
    cs.max_nodes = settings_.complete_nodes;
    cs.seed = settings_.seed++;
    cs.stop = stop;
    cs.give_up = [&deadline] { return deadline.passed(); };
    CompleteSearch complete(searched_->index(), possible_, cs);
    const auto solve_start = std::chrono::steady_clock::now();
    const CompleteOutcome outcome = complete.solve();
    stats_.solve_seconds += seconds_since(solve_start);
    stats_.choices += complete.stats().nodes;
    if (outcome == CompleteOutcome::Unsatisfiable) return Found::None;
    if (outcome == CompleteOutcome::Undecided) return Found::Limit;
    labels = complete.solution();
    // the network judges the solution before it is printed (loaded once for every solution)
    if (!judge_) {
        Raised loading(loading_);
        judge_ = std::make_unique<VORIX>();
        if (!load_compiled(*judge_, searched_->problem(), error_)) return Found::Error;
        stats_.nodes = judge_->num_constraints;
    }
    if (!network_accepts(*judge_, labels)) {
        error_ = "the complete search found an assignment that breaks a node";
        return Found::Error;
    }
    return Found::Solution;
}

FznSearch::Found FznSearch::solve_by_network(Deadline& deadline,
                                             const volatile std::sig_atomic_t* stop,
                                             std::vector<unsigned>& labels) {
    VORIX& network = *network_;
    if (!started_) {
        use_start(network, searched_, settings_.start);
        if (!possible_.empty() && possible_.removed() > 0) {
            network.pruned_labels = possible_.gone_flags();
            network.pruned_base = possible_.base();
        }
        started_ = true;
    }
    // Until a solution; the evolved-node limits or a cycle limit take the next seed. After a
    // better solution the network, held by the tightened bound, may never leave the state it
    // is in (one violated node ranks the labels alike whatever its weight): it goes on for as
    // many cycles as that solution took, then restarts from the next seeds with budgets that
    // double, unless a cycle limit was given.
    const unsigned long limit = settings_.max_cycles ? settings_.max_cycles : ULONG_MAX;
    unsigned long budget = limit;
    if (go_on_ && !settings_.max_cycles)
        budget = static_cast<unsigned long>(std::max(MIN_GO_ON, cycles_to_solution_));
    unsigned long long spent = 0;
    for (;;) {
        const RunRecord r =
            go_on_ ? run_on(network, budget, stop, &deadline)
                   : run_once(network, settings_.model, settings_.seed++, budget, stop, &deadline);
        go_on_ = false;
        spent += r.cycles;
        stats_.cycles += r.cycles;
        stats_.flips += r.flips;
        stats_.local_minima += r.local_minima;
        stats_.solve_seconds += r.seconds;
        if (r.solved) break;
        if (r.interrupted || r.time_limited) return Found::Limit;
        if (budget < limit) budget = budget > limit / 2 ? limit : 2 * budget;
    }
    cycles_to_solution_ = spent;
    labels.resize(network.num_variables);
    for (unsigned i = 0; i < network.num_variables; ++i)
        labels[i] = static_cast<unsigned>(network.variables[i]->value);
    return Found::Solution;
}

// The objective's labels past the new bound leave the labels left, and pruning takes what that
// forbids further; the network's node takes the bound, and its view of the node follows.
bool FznSearch::tighten(FdValue objective) {
    const long long bound = objective_sign_ * objective - 1;
    const FdBinding& b = compiled_->bindings[static_cast<std::size_t>(fzn_.model.objective())];
    const auto var = static_cast<unsigned>(objective_var_);
    if (possible_.empty()) possible_ = LabelSet(searched_->problem().domains);
    for (unsigned a = 0; a < b.values.size(); ++a)
        if (objective_sign_ * b.values[a] > bound) possible_.remove(var, a);
    if (possible_.size(var) == 0) return false;
    if (settings_.start.prune && ::prune(searched_->index(), possible_).unsatisfiable) return false;
    stats_.pruned = possible_.removed();
    if (network_ && objective_node_) {
        auto bound_node = [&](LinearC& node, long long b) {
            const unsigned old_state = node.state();
            node.set_bound(b);
            network_->live.measured_moved(node, old_state);
        };
        bound_node(*objective_node_, bound);
        // With the sum bounded, the objective's variable stays free to follow it: pinned past
        // the bound, it would hold the equation against every single flip.
        if (expression_node_) {
            bound_node(*expression_node_, bound + expression_shift_);
        } else {
            network_->pruned_labels = possible_.gone_flags();
            network_->pruned_base = possible_.base();
        }
        go_on_ = true;
    }
    return true;
}

SearchEnd FznSearch::run(Deadline& deadline, const volatile std::sig_atomic_t* stop) {
    FdModel& model = fzn_.model;
    const bool optimising = this->optimising();
    bool have_best = false;
    FdValue best = 0;
    for (;;) {
        if ((stop && *stop) || deadline.passed()) return SearchEnd::Limit;

        if (!prepared_ && !prepare()) return SearchEnd::Error;
        // Nothing left (presolve, pruning or the bound emptied a domain): no (further) solution
        auto none_left = [&] {
            if (!found_) return SearchEnd::Unsatisfiable;
            return optimising ? SearchEnd::Optimal : SearchEnd::Exhausted;
        };
        if (unsatisfiable_) return none_left();
        const bool empty = searched_->problem().domains.empty();
        std::vector<unsigned> labels;
        if (settings_.complete && !empty) {
            const Found f = solve_completely(deadline, stop, labels);
            if (f == Found::None) return none_left();
            if (f == Found::Limit) return SearchEnd::Limit;
            if (f == Found::Error) return SearchEnd::Error;
        } else if (!empty) {
            if (!proof_tried_ && !optimising && settings_.proof_budget) {
                proof_tried_ = true;
                Raised loading(loading_);
                const auto proof_start = std::chrono::steady_clock::now();
                const ProofOutcome proof =
                    search_for_solution(searched_->problem(), settings_.proof_budget);
                stats_.load_seconds += seconds_since(proof_start);
                if (proof == ProofOutcome::NoSolution)
                    return found_ ? SearchEnd::Exhausted : SearchEnd::Unsatisfiable;
            }
            if (!load_network()) return SearchEnd::Error;
            const Found f = solve_by_network(deadline, stop, labels);
            if (f == Found::Limit) return SearchEnd::Limit;
        }

        // A solution: print it, then ask for another one
        auto value_of = [&](FdVar v) { return model_value(*compiled_, v, labels); };
        const FdValue objective = optimising ? value_of(model.objective()) : 0;
        const bool minimise = model.goal() == FdModel::Goal::Minimize;
        if (optimising && have_best && (minimise ? objective >= best : objective <= best)) {
            // the bound holds every solution the network reports: this is a fault
            error_ = "a solution no better than the last one was found";
            return SearchEnd::Error;
        }
        have_best = true;
        best = objective;
        ++found_;
        on_solution_(solution_text(fzn_, value_of), objective);
        if (optimising) {
            // in place when the bound has a node to go to (the network's) or labels to leave
            if (objective_var_ >= 0 && (objective_node_ || settings_.complete)) {
                if (!tighten(objective)) return SearchEnd::Optimal;
                continue;
            }
            // the objective is bounded by compiling the model again
            model.linear({1}, {model.objective()}, minimise ? FdRel::Lt : FdRel::Gt, objective,
                         "the objective's bound after a solution");
            prepared_ = false;
            continue;
        }
        if (!settings_.all && found_ >= settings_.solutions) return SearchEnd::Done;
        if (fzn_.decisions.empty()) return SearchEnd::Exhausted; // nothing can differ
        std::vector<FdValue> tuple;
        for (FdVar v : fzn_.decisions)
            tuple.push_back(value_of(v));
        model.table(fzn_.decisions, {tuple}, false, "a solution found before");
        prepared_ = false;
    }
}
