#pragma once
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "search/problem_index.h"

// A complete search over a problem: depth-first over the variables, forward checking after
// every choice (each record the variable is in removes the labels it now forbids), the next
// variable the one of smallest domain over weighted degree (a record's weight grows each time
// it empties a domain), and restarts after a growing number of failures (the Luby sequence),
// the weights kept. It says "solved" with a solution, "unsatisfiable" once every branch failed,
// or "undecided" when its node budget or a stop ended it first. Where the values are
// interchangeable (a colouring), a choice tries the values in use and one unused value.

enum class CompleteOutcome { Solved, Unsatisfiable, Undecided };

struct CompleteSettings {
    unsigned long long max_nodes = 0; // choices made; 0: no limit
    unsigned long restart_base = 100; // failures of the first attempt; 0: no restarts
    long seed = 1;                    // draws among variables of equal score
    bool break_value_symmetry = true; // solve(): interchangeable values tried as one
    bool value_order = true;          // values that leave the neighbours most labels first
    const volatile std::sig_atomic_t* stop = nullptr; // non-zero: end as soon as seen
    std::function<bool()> give_up;                    // asked now and then (a deadline)
};

struct CompleteStats {
    unsigned long long nodes = 0;    // choices made
    unsigned long long failures = 0; // choices undone
    unsigned long restarts = 0;
};

class CompleteSearch {
  public:
    // `possible`, when not empty, holds the labels that pruning left.
    CompleteSearch(const ProblemIndex& index, const LabelSet& possible, CompleteSettings settings);
    ~CompleteSearch();
    CompleteSearch(const CompleteSearch&) = delete;
    CompleteSearch& operator=(const CompleteSearch&) = delete;

    // Looks for a solution; after Solved, solution() holds it.
    CompleteOutcome solve();
    // Every solution, each given to `found` (which returns false to stop); Unsatisfiable then
    // says that none is left. No restarts: the tree is walked once.
    CompleteOutcome enumerate(const std::function<bool(const std::vector<unsigned>&)>& found);

    const std::vector<unsigned>& solution() const { return solution_; }
    const CompleteStats& stats() const { return stats_; }

  private:
    class Tree;
    // The problem searched: the given one, or the same with its pairs folded into matrices.
    const ProblemIndex& searched() const { return folded_index_ ? *folded_index_ : index_; }
    const ProblemIndex& index_;
    std::unique_ptr<CspProblem> folded_;
    std::unique_ptr<ProblemIndex> folded_index_;
    LabelSet possible_; // a copy: callers may pass a temporary
    CompleteSettings settings_;
    std::vector<unsigned> solution_;
    CompleteStats stats_;
};
