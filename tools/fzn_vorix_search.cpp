// SPDX-License-Identifier: MIT
#include "tools/fzn_vorix_search.h"

#include <chrono>
#include <climits>
#include <iostream>
#include <memory>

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

} // namespace

bool FznSearch::compile_model(Compiled& compiled) {
    return compile(fzn_.model, settings_.limits, compiled, error_);
}

namespace {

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

SearchEnd FznSearch::run(Deadline& deadline, const volatile std::sig_atomic_t* stop) {
    FdModel& model = fzn_.model;
    const bool optimising = model.goal() != FdModel::Goal::Satisfy;
    long seed = settings_.seed;
    for (;;) {
        if ((stop && *stop) || deadline.passed()) return SearchEnd::Limit;

        // Compile and load
        const auto load_start = std::chrono::steady_clock::now();
        Compiled compiled;
        auto loading = std::make_unique<Raised>(loading_);
        if (!compile_model(compiled)) return SearchEnd::Error;
        if (compiled.unsatisfiable) {
            stats_.load_seconds += seconds_since(load_start);
            // after a solution this only says no other (or better) one exists
            if (!found_) return SearchEnd::Unsatisfiable;
            return optimising ? SearchEnd::Done : SearchEnd::Exhausted;
        }
        // Nothing left once a variable lost every label: no (further) solution exists
        auto none_left = [&] {
            stats_.load_seconds += seconds_since(load_start);
            if (!found_) return SearchEnd::Unsatisfiable;
            return optimising ? SearchEnd::Done : SearchEnd::Exhausted;
        };
        auto searched = std::make_shared<SearchedProblem>(compiled.problem);
        if (settings_.start.prune) {
            const PruneOutcome& pruned = searched->prune();
            stats_.pruned = pruned.removed;
            if (pruned.unsatisfiable) return none_left();
        }
        static const LabelSet every;
        const LabelSet& possible = settings_.start.prune ? searched->possible() : every;
        std::vector<unsigned> labels;
        if (settings_.complete) {
            CompleteSettings cs;
            cs.max_nodes = settings_.complete_nodes;
            cs.seed = seed++;
            cs.stop = stop;
            cs.give_up = [&deadline] { return deadline.passed(); };
            CompleteSearch complete(searched->index(), possible, cs);
            loading.reset();
            const auto solve_start = std::chrono::steady_clock::now();
            const CompleteOutcome outcome = complete.solve();
            stats_.solve_seconds += seconds_since(solve_start);
            stats_.choices += complete.stats().nodes;
            if (outcome == CompleteOutcome::Unsatisfiable) return none_left();
            if (outcome == CompleteOutcome::Undecided) return SearchEnd::Limit;
            labels = complete.solution();
            // the network judges the solution before it is printed
            if (!compiled.problem.domains.empty()) {
                VORIX network;
                if (!load_compiled(network, compiled.problem, error_)) return SearchEnd::Error;
                stats_.nodes = network.num_constraints;
                if (!network_accepts(network, labels)) {
                    error_ = "the complete search found an assignment that breaks a node";
                    return SearchEnd::Error;
                }
            }
        } else if (!optimising && settings_.proof_budget &&
                   search_for_solution(compiled.problem, settings_.proof_budget) ==
                       ProofOutcome::NoSolution) {
            stats_.load_seconds += seconds_since(load_start);
            return found_ ? SearchEnd::Exhausted : SearchEnd::Unsatisfiable;
        }
        if (!settings_.complete && !compiled.problem.domains.empty()) {
            VORIX network;
            if (!load_compiled(network, compiled.problem, error_)) return SearchEnd::Error;
            stats_.nodes = network.num_constraints;
            stats_.linear_nodes = compiled.problem.linear.size();
            stats_.all_different_nodes = compiled.problem.all_different.size();
            stats_.element_nodes = compiled.problem.element.size();
            stats_.min_max_nodes = compiled.problem.min_max.size();
            stats_.load_seconds += seconds_since(load_start);
            loading.reset();
            use_start(network, searched, settings_.start);

            // Run until a solution; the evolved-node limits or a cycle limit take the next seed
            const unsigned long max_cycles =
                settings_.max_cycles ? settings_.max_cycles : ULONG_MAX;
            for (;;) {
                const RunRecord r =
                    run_once(network, settings_.model, seed++, max_cycles, stop, &deadline);
                stats_.cycles += r.cycles;
                stats_.flips += r.flips;
                stats_.local_minima += r.local_minima;
                stats_.solve_seconds += r.seconds;
                if (r.solved) break;
                if (r.interrupted || r.time_limited) return SearchEnd::Limit;
            }
            labels.resize(network.num_variables);
            for (unsigned i = 0; i < network.num_variables; ++i)
                labels[i] = static_cast<unsigned>(network.variables[i]->value);
        } else if (!settings_.complete) {
            stats_.load_seconds += seconds_since(load_start);
        }
        loading.reset();

        // A solution: print it, then ask for another one
        auto value_of = [&](FdVar v) { return model_value(compiled, v, labels); };
        const FdValue objective = optimising ? value_of(model.objective()) : 0;
        ++found_;
        on_solution_(solution_text(fzn_, value_of), objective);
        if (optimising) {
            const bool minimise = model.goal() == FdModel::Goal::Minimize;
            model.linear({1}, {model.objective()}, minimise ? FdRel::Lt : FdRel::Gt, objective,
                         "the objective's bound after a solution");
            continue;
        }
        if (!settings_.all && found_ >= settings_.solutions) return SearchEnd::Done;
        if (fzn_.decisions.empty()) return SearchEnd::Exhausted; // nothing can differ
        std::vector<FdValue> tuple;
        for (FdVar v : fzn_.decisions)
            tuple.push_back(value_of(v));
        model.table(fzn_.decisions, {tuple}, false, "a solution found before");
    }
}
