// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <csignal>
#include <functional>
#include <string>

#include "compiler/compiler.h"
#include "engine/model.h"
#include "batch/deadline.h"
#include "flatzinc/fzn_model.h"
#include "search/network_start.h"

// One search of fzn-vorix: the model compiled and loaded into a network, run from a seed until
// a solution or the limit; after a solution the model gains a constraint (the solution
// forbidden, or the objective's bound tightened), is compiled and loaded again, and the run
// goes on with the next seed. Restarts on the evolved-node limits take the next seed too.
// When more solutions of a satisfaction model are wanted, a bounded complete search on each
// compiled problem may prove that none is left (the network alone would run to the limit).

struct SearchStats {
    unsigned long long cycles = 0;
    unsigned long long flips = 0;
    unsigned long long local_minima = 0;
    unsigned long long nodes = 0; // constraint nodes of the last problem loaded
    // Of those, the native nodes: whole linear, all-different, element and min/max constraints
    unsigned long long linear_nodes = 0;
    unsigned long long all_different_nodes = 0;
    unsigned long long element_nodes = 0;
    unsigned long long min_max_nodes = 0;
    unsigned long long choices = 0; // choices of the complete search
    unsigned long long pruned = 0;  // labels pruning removed from the last problem
    double load_seconds = 0;        // compiling and loading, every time
    double solve_seconds = 0;       // the network's cycles
};

struct SearchSettings {
    Model model = Model::Stable;
    long seed = 1;
    unsigned long max_cycles = 0; // per attempt; 0: no limit but the deadline
    bool all = false;             // every distinct solution (satisfaction)
    unsigned long solutions = 1;  // satisfaction: stop after this many (when not all)
    // Satisfaction: the work (records looked at) of a complete search on each compiled
    // problem that may prove that no (further) solution exists; 0: never tried.
    unsigned long long proof_budget = 5000000;
    // How the network's runs start; labels no solution uses are pruned first.
    StartPlan start{StartKind::Random, true};
    // The complete search instead of the network: solutions, and proofs that none is left.
    bool complete = false;
    unsigned long long complete_nodes = 0; // its budget of choices per problem; 0: none
    CompileLimits limits;
};

enum class SearchEnd {
    Done,          // the solutions asked for were found, or no better one exists
    Exhausted,     // satisfaction: every solution was found (none other is left, proved)
    Unsatisfiable, // presolve or the complete search proved that no solution exists
    Limit,         // the deadline or a stop signal ended it
    Error,         // the model could not be compiled or loaded (message given)
};

class FznSearch {
  public:
    // Called with each solution's text and, when optimising, its objective value.
    using OnSolution = std::function<void(const std::string& text, FdValue objective)>;

    FznSearch(FlatZincModel& model, const SearchSettings& settings, OnSolution on_solution)
        : fzn_(model), settings_(settings), on_solution_(std::move(on_solution)) {}

    SearchEnd run(Deadline& deadline, const volatile std::sig_atomic_t* stop);

    const SearchStats& stats() const { return stats_; }
    const std::string& error() const { return error_; }
    unsigned long found() const { return found_; }
    // True while the model is compiled and loaded, which no deadline or signal interrupts:
    // another thread may then end the process for it.
    bool loading() const { return loading_; }

  private:
    bool compile_model(Compiled& compiled);

    FlatZincModel& fzn_;
    SearchSettings settings_;
    OnSolution on_solution_;
    SearchStats stats_;
    std::string error_;
    unsigned long found_ = 0;
    std::atomic<bool> loading_{false};
};
