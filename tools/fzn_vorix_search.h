// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include "compiler/compiler.h"
#include "engine/model.h"
#include "batch/deadline.h"
#include "flatzinc/fzn_model.h"
#include "search/network_start.h"

class VORIX;
class LinearC;
class SearchedProblem;

// One search of fzn-vorix: the model compiled and loaded into a network, run from a seed until
// a solution or the limit. When optimising, the objective is a linear node of the network
// whose bound is tightened in place after each solution (its labels past the bound pruned with
// whatever that prunes further), and the run goes on from where it stands: no reload. After a
// solution of a satisfaction model the model gains a constraint (the solution forbidden), is
// compiled and loaded again, and the run goes on with the next seed. Restarts on the
// evolved-node limits take the next seed too. When more solutions of a satisfaction model are
// wanted, a bounded complete search on each compiled problem may prove that none is left (the
// network alone would run to the limit).
//
// The members of a race share one compiled problem (prepare) and one loaded network
// (load_network), made before they start; each then takes its own settings (become).

struct SearchStats {
    unsigned long long cycles = 0;
    unsigned long long flips = 0;
    unsigned long long local_minima = 0;
    unsigned long long nodes = 0; // constraint nodes of the last problem loaded
    // Of those, the native nodes: whole linear and all-different constraints
    unsigned long long linear_nodes = 0;
    unsigned long long all_different_nodes = 0;
    unsigned long long choices = 0; // choices of the complete search
    unsigned long long pruned = 0;  // labels pruning removed from the last problem
    unsigned long long loads = 0;   // times the model was compiled (and loaded)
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
    Done,          // the solutions asked for were found
    Optimal,       // no better solution than the last one exists (proved)
    Exhausted,     // satisfaction: every solution was found (none other is left, proved)
    Unsatisfiable, // presolve or the complete search proved that no solution exists
    Limit,         // the deadline or a stop signal ended it
    Error,         // the model could not be compiled or loaded (message given)
};

class FznSearch {
  public:
    // Called with each solution's text and, when optimising, its objective value.
    using OnSolution = std::function<void(const std::string& text, FdValue objective)>;

    FznSearch(FlatZincModel& model, const SearchSettings& settings, OnSolution on_solution);
    ~FznSearch();
    FznSearch(const FznSearch&) = delete;
    FznSearch& operator=(const FznSearch&) = delete;

    // Compiles the model and prunes its problem (run does it when nothing is prepared). False,
    // with the reason in error(), when the model cannot be compiled.
    bool prepare();
    // Loads the prepared problem into the network; nothing when there is nothing to load (no
    // variable left, or proved unsatisfiable). False, with the reason in error(), when the
    // network refuses it.
    bool load_network();
    // A member of a race, in its own process, takes its settings and its sink.
    void become(const SearchSettings& settings, OnSolution on_solution);

    SearchEnd run(Deadline& deadline, const volatile std::sig_atomic_t* stop);

    const SearchStats& stats() const { return stats_; }
    const std::string& error() const { return error_; }
    unsigned long found() const { return found_; }
    // True while the model is compiled and loaded, which no deadline or signal interrupts:
    // another thread may then end the process for it.
    bool loading() const { return loading_; }

  private:
    enum class Found { Solution, None, Limit, Error };
    bool optimising() const;
    // The node that bounds the objective, added to the problem before it is searched.
    void add_objective_node(CspProblem& problem);
    bool defining_expression(CspProblem::Linear& out);
    Found solve_completely(Deadline& deadline, const volatile std::sig_atomic_t* stop,
                           std::vector<unsigned>& labels);
    Found solve_by_network(Deadline& deadline, const volatile std::sig_atomic_t* stop,
                           std::vector<unsigned>& labels);
    // After a solution of value `objective`: better ones only. False when none is left.
    bool tighten(FdValue objective);
    void forget_problem();

    FlatZincModel& fzn_;
    SearchSettings settings_;
    OnSolution on_solution_;
    SearchStats stats_;
    std::string error_;
    unsigned long found_ = 0;
    std::atomic<bool> loading_{false};

    // The prepared problem
    std::unique_ptr<Compiled> compiled_; // its problem moved into searched_
    std::shared_ptr<SearchedProblem> searched_;
    bool unsatisfiable_ = false; // presolve or pruning proved it
    bool prepared_ = false;
    LabelSet possible_; // the labels left: pruning and the objective's bound; empty: all
    // The objective's variable in the problem and the node that bounds it; -1 and null when
    // the objective is bounded by compiling the model again.
    int objective_var_ = -1;
    long long objective_sign_ = 1; // +1 minimising, -1 maximising: the node bounds sign x value
    std::unique_ptr<VORIX> network_;
    LinearC* objective_node_ = nullptr;
    // The node over the sum that defines the objective, when a linear equation does: its
    // bound is the objective node's plus the shift.
    bool has_expression_ = false;
    LinearC* expression_node_ = nullptr;
    long long expression_shift_ = 0;
    bool started_ = false;                      // the network has run since it was loaded
    bool go_on_ = false;                        // the next run goes on from the network's state
    bool proof_tried_ = false;                  // the bounded proof looked at this problem
    unsigned long long cycles_to_solution_ = 0; // the network's cycles to its last solution
    static constexpr unsigned long long MIN_GO_ON = 1000;
    std::unique_ptr<VORIX> judge_; // the network that judges the complete search's solutions
};
