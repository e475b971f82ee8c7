#pragma once
#include <memory>
#include <string>
#include <vector>

#include "search/problem_index.h"
#include "search/pruning.h"
#include "engine/csp_problem.h"

class VORIX;

// How a run starts: the network's own random labels (the default), the greedy start, or the
// greedy start that takes each cluster's lowest free label (dsatur); and whether labels that
// no solution uses are pruned first.
enum class StartKind { Random, Greedy, Lowest };

struct StartPlan {
    StartKind start = StartKind::Random;
    bool prune = false;
    bool any() const { return start != StartKind::Random || prune; }
};

bool start_named(const char* name, StartKind& start); // "random", "greedy" or "dsatur"
const char* start_name(StartKind start);

// A loaded problem as the searches see it: the records, their index and the labels pruning
// left (every label when pruning is off).
class SearchedProblem {
  public:
    explicit SearchedProblem(CspProblem problem);
    SearchedProblem(const SearchedProblem&) = delete;
    SearchedProblem& operator=(const SearchedProblem&) = delete;

    // Prunes once; the outcome says whether the problem was proved unsatisfiable.
    const PruneOutcome& prune();
    bool pruned() const { return pruned_; }
    const PruneOutcome& prune_outcome() const { return outcome_; }

    const CspProblem& problem() const { return problem_; }
    const ProblemIndex& index() const { return index_; }
    // The labels left by pruning; empty before prune().
    const LabelSet& possible() const { return possible_; }

  private:
    CspProblem problem_;
    ProblemIndex index_;
    LabelSet possible_;
    PruneOutcome outcome_;
    bool pruned_ = false;
};

// Reads a CSP file into a problem for the searches; false with a message.
bool read_searched_problem(const char* path, std::shared_ptr<SearchedProblem>& out,
                           std::string& error);

// Makes every run of the network (each initiate) start as the plan says, over the problem the
// network loaded: the pruned labels never switch on, and the greedy start replaces the random
// labels. A plan of nothing leaves the network as it was, hooks removed.
void use_start(VORIX& network, const std::shared_ptr<SearchedProblem>& problem,
               const StartPlan& plan);

// The network's judgement of an assignment: the labels switched on, every node brought up to
// date; true when no node is violated. The next initiate puts the network back.
bool network_accepts(VORIX& network, const std::vector<unsigned>& labels);
