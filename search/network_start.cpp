/*
 * Ties a loaded problem to the runs of a network: it reads the problem, prunes it at most once,
 * and gives the network its removed labels and a hook that sets the starting labels. The network's
 * lists are filled from a pruning already done, so prune() has to come before use_start.
 * network_accepts goes the other way and writes a finished assignment into the network to have it
 * judged.
 */
#include "search/network_start.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

#include "constraints/constraint.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "search/greedy_start.h"
#include "support/csp_problem.h"

bool start_named(const char* name, StartKind& start) {
    const std::string n = name;
    if (n == "random") {
        start = StartKind::Random;
        return true;
    }
    if (n == "greedy") {
        start = StartKind::Greedy;
        return true;
    }
    if (n == "dsatur") {
        start = StartKind::Lowest;
        return true;
    }
    return false;
}

const char* start_name(StartKind start) {
    switch (start) {
    case StartKind::Greedy:
        return "greedy";
    case StartKind::Lowest:
        return "dsatur";
    default:
        return "random";
    }
}

// index_ refers to problem_, so problem_ must stay declared before it; a copied object would have
// an index referring to the source's problem.
SearchedProblem::SearchedProblem(CspProblem problem)
    : problem_(std::move(problem)), index_(problem_) {}

const PruneOutcome& SearchedProblem::prune() {
    if (pruned_) return outcome_;
    possible_ = LabelSet(problem_.domains);
    // The leading colons pick the free function; plain prune would find this member, which takes
    // no arguments.
    outcome_ = ::prune(index_, possible_);
    pruned_ = true;
    return outcome_;
}

bool read_searched_problem(const char* path, std::shared_ptr<SearchedProblem>& out,
                           std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    CspProblem problem;
    if (!read_csp_text(in, path, problem, error)) return false;
    out = std::make_shared<SearchedProblem>(std::move(problem));
    return true;
}

void use_start(VORIX& network, const std::shared_ptr<SearchedProblem>& problem,
               const StartPlan& plan) {
    network.pruned_labels.clear();
    network.pruned_base.clear();
    network.start_hook = nullptr;
    if (!plan.any() || !problem) return;
    // The lists are filled only when pruning ended without a contradiction and removed something;
    // otherwise they stay empty.
    if (plan.prune && problem->pruned() && !problem->prune_outcome().unsatisfiable &&
        problem->prune_outcome().removed > 0) {
        network.pruned_labels = problem->possible().gone_flags();
        network.pruned_base = problem->possible().base();
    }
    const bool greedy = plan.start != StartKind::Random;
    const GreedyLabel rule =
        plan.start == StartKind::Lowest ? GreedyLabel::Lowest : GreedyLabel::Drawn;
    const bool prune = plan.prune;
    // The captured shared_ptr keeps the problem and its index alive while the hook exists, and the
    // labels left are looked up when the hook runs.
    network.start_hook = [problem, greedy, rule, prune](VORIX& net) {
        // An empty set means no restriction, both to greedy_start and to the test below.
        static const LabelSet every;
        const LabelSet& possible = prune ? problem->possible() : every;
        if (greedy) {
            const std::vector<unsigned> labels =
                greedy_start(problem->index(), possible, net.random, rule);
            for (unsigned v = 0; v < net.num_variables && v < labels.size(); ++v)
                net.variables[v]->value = labels[v];
            return;
        }
        if (possible.empty()) return;
        // a random label that pruning removed gives way to a drawn one that it left
        for (unsigned v = 0; v < net.num_variables; ++v) {
            Variable& var = *net.variables[v];
            if (possible.has(v, var.value)) continue;
            // With labels 0, 2 and 5 left, r = 1 passes over 0 and stops at 2; has() is tested
            // first, so removed labels do not lower r.
            unsigned r = net.random.below(possible.size(v));
            for (unsigned a = 0; a < var.domain_size; ++a)
                if (possible.has(v, a) && r-- == 0) {
                    var.value = a;
                    break;
                }
        }
    };
}

bool network_accepts(VORIX& network, const std::vector<unsigned>& labels) {
    if (labels.size() != network.num_variables) return false;
    for (unsigned v = 0; v < network.num_variables; ++v) {
        if (labels[v] >= network.variables[v]->domain_size) return false;
        // Values are written as they are checked, so a false from this loop leaves the earlier
        // variables changed.
        network.variables[v]->value = labels[v];
    }
    Islist_iter<Constraint> it(network.constraints);
    // Constraint states are computed only after the last value is in place, and the verdict is
    // asked for after live has been reset.
    while (Constraint* c = it())
        c->init_state(network.variables);
    network.live.reset(network);
    return network.network_violated() == 0;
}
