// SPDX-License-Identifier: MIT
#include "windows/open_flatzinc.h"

#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "engine/variable.h"
#include "engine/vorix.h"
#include "flatzinc/fzn_output.h"
#include "support/file_paths.h"
#include "windows/application.h"
#include "windows/open_minizinc.h"

// The length test comes first, so path + n - 4 stays inside the string and a bare ".fzn" does not
// count: "a.fzn" has n = 5 and is compared from offset 1. Case matters.
bool is_flatzinc_path(const char* path) {
    const std::size_t n = std::strlen(path);
    return n > 4 && std::strcmp(path + n - 4, ".fzn") == 0;
}

// Fills `out` stage by stage and leaves it filled after a refusal, because settled_answer reads it
// when this returns false.
bool open_flatzinc(VORIX& network, const char* path, OpenedFlatZinc& out, std::string& error) {
    out = OpenedFlatZinc();
    if (!read_flatzinc(path, out.model, error)) return false;
    if (!compile(out.model.model, CompileLimits(), out.compiled, error)) return false;
    // Set before the two refusals below, so that settled_answer can tell a model settled by
    // compiling from one that could not be read or compiled.
    out.compiled_whole = true;
    if (out.compiled.unsatisfiable) {
        error = "the model has no solution: " + out.compiled.unsat_reason;
        return false;
    }
    if (out.compiled.problem.domains.empty()) {
        error = "every variable of the model is fixed: there is nothing for the network to solve";
        return false;
    }
    if (!network.load(out.compiled.problem, path)) {
        error = network.load_error;
        return false;
    }
    return true;
}

std::string settled_answer(const OpenedFlatZinc& opened) {
    if (!opened.compiled_whole) return "";
    if (opened.compiled.unsatisfiable) return "=====UNSATISFIABLE=====\n";
    if (!opened.compiled.problem.domains.empty()) return "";
    // With no domains left there is no network variable to look up, so an empty label list is
    // enough to give each model variable its value.
    const std::vector<unsigned> no_labels;
    return solution_text(opened.model,
                         [&](FdVar v) { return model_value(opened.compiled, v, no_labels); }) +
           "==========\n";
}

std::string flatzinc_solution(const OpenedFlatZinc& opened, const VORIX& network) {
    // Labels are indexed by the network's variable number, the same order in which model_value
    // looks them up.
    std::vector<unsigned> labels(network.num_variables);
    for (unsigned i = 0; i < network.num_variables; ++i)
        labels[i] = static_cast<unsigned>(network.variables[i]->value);
    return solution_text(opened.model,
                         [&](FdVar v) { return model_value(opened.compiled, v, labels); });
}

bool VorixApp::load_problem_file(const char* path, std::string& error) {
    if (is_minizinc_path(path)) return open_minizinc(path, error);
    if (!is_flatzinc_path(path)) {
        if (network->read_file(path)) {
            // A problem read directly has no FlatZinc model behind it; keeping the previous one
            // would give its names and solution format to the new network.
            flatzinc.reset();
            return true;
        }
        error = network->load_error;
        return false;
    }
    return open_flatzinc_model(path, error);
}

// Builds the new model aside and replaces `flatzinc` only on success. `settled` is cleared first,
// so an answer from an earlier file cannot be printed for this one.
bool VorixApp::open_flatzinc_model(const char* path, std::string& error) {
    auto opened = std::make_shared<OpenedFlatZinc>();
    settled = "";
    if (!open_flatzinc(*network, path, *opened, error)) {
        settled = settled_answer(*opened);
        return false;
    }
    flatzinc = opened;
    return true;
}

// The data path lives in command_line_data only during this call: open_minizinc takes a non-empty
// value as the data to use instead of searching for it, so a later open must find it empty.
void VorixApp::open_from_command_line(const char* path, const char* data) {
    if (data) {
        const std::optional<std::string> absolute = chooser->chooser_paths.absolute(data);
        if (!absolute) {
            could_not_open(data);
            return;
        }
        command_line_data = *absolute;
    }
    open_named_file(path);
    command_line_data.clear();
}

// True means the caller's streams took the outcome, either as a settled answer or as a refusal;
// false means no refusal stream is set and nothing was written.
bool VorixApp::refused_to_caller(const std::string& what, const char* reason) {
    if (!refusal_out) return false;
    if (!settled.empty() && solution_out) {
        // presolve answered: no refusal, MiniZinc gets the answer and the run ends
        *solution_out << settled << std::flush;
        model_settled = true;
        return true;
    }
    *refusal_out << "vorix: " << what << (reason && *reason ? ": " : "") << (reason ? reason : "")
                 << std::endl;
    model_refused = true;
    return true;
}

void VorixApp::open_named_file(const char* path) {
    char name[PATH_BUFFER];
    if (!copy_path(name, path)) {
        could_not_open(path);
        return;
    }
    const std::optional<std::string> absolute = chooser->chooser_paths.absolute(name);
    if (!absolute) {
        could_not_open(name);
        return;
    }
    char full[PATH_BUFFER];
    copy_path(full, *absolute);
    open_csp_file(full, name);
}

void VorixApp::print_found_solution() {
    // Needs the model as well as the network, so a problem read directly prints nothing here. The
    // flush below hands each solution over at once, even through a pipe.
    if (!solution_out || !flatzinc || !network) return;
    *solution_out << flatzinc_solution(*flatzinc, *network) << std::flush;
    ++solutions_printed;
}

const VariableMap* VorixApp::flatzinc_names() const {
    // Points into the current model, so it must not be kept after another file is opened.
    return flatzinc ? &flatzinc->compiled.map : nullptr;
}
