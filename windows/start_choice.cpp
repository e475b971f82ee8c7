// The Start choice and the Prune box of the main window: how the next run of the network starts
// (its own random labels, or the greedy start that settles the clusters one at a time), and
// whether the labels that no solution can use are removed first. The searches behind them work
// on the problem's records (search/), which a CSP file gives only when read again: a plain run
// of a CSP file reads, keeps and costs nothing more than it always did.
// the model's header first: Xlib, which the application's brings, defines Bool
#include "windows/open_flatzinc.h"
#include "windows/application.h"

#include <string>

#include "engine/variable.h"
#include "engine/vorix.h"
#include "toolkit/toolkit.h"

namespace {

// Whether the records describe the network that is loaded (a CSP file changed on the disk
// since it was opened does not).
bool same_variables(const SearchedProblem& problem, const VORIX& network) {
    const std::vector<unsigned>& domains = problem.problem().domains;
    if (domains.size() != network.num_variables) return false;
    for (unsigned v = 0; v < network.num_variables; ++v)
        if (domains[v] != network.variables[v]->domain_size) return false;
    return true;
}

} // namespace

void VorixApp::add_start_choice() {
    pitemstart = new tk::Choice(*panel, "Start", {"Random", "Greedy"},
                                [this](int value) { start_selected(value); });
    pitemstart->set_help("vorix:Start");
    pitemprune = new tk::CheckBoxes(*panel, "Prune", {""}, [this](int, bool) { prune_selected(); });
    pitemprune->set_help("vorix:Prune");
}

void VorixApp::start_selected(int value) {
    start_plan.start = value == 1 ? StartKind::Greedy : StartKind::Random;
    if (use_start_plan()) tell_no_solution();
}

void VorixApp::prune_selected() {
    const bool on = pitemprune->value(0);
    if (on == start_plan.prune) return;
    start_plan.prune = on;
    const bool unsatisfiable = use_start_plan();
    // the pruned labels greyed (or black again) at once; the labels on change at the next start
    if (network->loaded) repaint_canvas();
    if (unsatisfiable) tell_no_solution();
}

void VorixApp::problem_opened() {
    searched.reset();
    if (flatzinc) searched = std::make_shared<SearchedProblem>(flatzinc->compiled.problem);
    start_plan.prune = flatzinc != nullptr;
    pitemprune->set_value(0, start_plan.prune);
}

bool VorixApp::use_start_plan() {
    if (!network->loaded || !start_plan.any()) {
        use_start(*network, nullptr, StartPlan());
        return false;
    }
    if (!searched) {
        std::string error;
        if (!read_searched_problem(network->csp_name, searched, error) ||
            !same_variables(*searched, *network)) {
            searched.reset();
            use_start(*network, nullptr, StartPlan());
            show_error_notice("Start: the problem could not be read again",
                              error.empty() ? "the file has changed since it was opened"
                                            : error.c_str());
            return false;
        }
    }
    StartPlan plan = start_plan;
    const bool unsatisfiable = plan.prune && searched->prune().unsatisfiable;
    // a proof of no solution leaves no labels to start from: the network runs as it would
    if (unsatisfiable) plan.prune = false;
    use_start(*network, searched, plan);
    return unsatisfiable;
}

void VorixApp::tell_no_solution() {
    const unsigned v = searched ? searched->prune_outcome().empty_variable : 0;
    if (refusal_out && solution_out) {
        // MiniZinc opened the model through vorix: it gets the answer, and the run ends
        *solution_out << "=====UNSATISFIABLE=====\n" << std::flush;
        model_settled = true;
        return;
    }
    const std::string name = model_names() ? model_names()->variable(v) : std::to_string(v);
    const bool emptied = searched && !searched->possible().empty() &&
                         v < searched->problem().domains.size() &&
                         searched->possible().size(v) == 0;
    show_error_notice("The problem has no solution:",
                      emptied ? ("pruning left variable " + name + " without a label").c_str()
                              : "an at-least constraint counts more variables than it has");
}
