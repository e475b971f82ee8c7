// File > Save Solution...: the labels as vorix-batch prints them, and the original names and
// values when a .map from cspconv lies beside the problem (a map that does not fit the
// problem is told in a notice and the labels are saved without names); a FlatZinc or
// MiniZinc model's solution as MiniZinc prints it.
#include "windows/save_solution.h"
// before X11's headers, whose macros clash with its names
#include "windows/open_flatzinc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/labels_text.h"
#include "engine/vorix.h"
#include "windows/application.h"
#include "windows/ozn_output.h"
#include "windows/progress_window.h"
#include "windows/save_file.h"

namespace {

// A map holds a short line per variable; anything far larger is not one.
constexpr off_t max_map_bytes = off_t(64) << 20;

} // namespace

std::string solution_file_name(const char* csp_path, unsigned cycle) {
    return problem_stem(csp_path) + "-cycle" + std::to_string(cycle) + ".sol";
}

std::string map_path_for(const char* csp_path) {
    return std::string(csp_path) + ".map";
}

std::string solution_line(VORIX& network) {
    const int violated = network.network_violated();
    return "solved=" + std::to_string(violated == 0 ? 1 : 0) +
           " cycles=" + std::to_string(network.cycles) +
           " energy=" + std::to_string(network.network_energy()) +
           " violated=" + std::to_string(violated) + " labels=" + labels_text(network) + "\n";
}

bool read_map_beside(const char* csp_path, VariableMap& map, bool& found, std::string& error) {
    const std::string path = map_path_for(csp_path);
    map.clear();
    struct stat st;
    found = stat(path.c_str(), &st) == 0;
    if (!found) return true;
    if (st.st_size > max_map_bytes) {
        error = path + ": larger than " + std::to_string(max_map_bytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return read_map(in, path, map, error);
}

void VorixApp::save_solution() {
    if (!network || !network->loaded) {
        show_error_notice("Save Solution: no problem is loaded");
        return;
    }
    show_save_chooser(solution_chooser_title, solution_file_name());
}

std::string VorixApp::solution_file_name() const {
    return ::solution_file_name(network->csp_name, network->cycles);
}

void VorixApp::save_energy() {
    if (!network || !network->loaded) {
        show_error_notice("Save Energy: no problem is loaded");
        return;
    }
    show_save_chooser(energy_chooser_title, problem_stem(network->csp_name) + "-energy.csv");
}

bool VorixApp::write_energy(const char* path) {
    return write_through_temporary(path, [&](std::ostream& out, std::string& why) {
        if (progress_window->chart->write_csv(out)) return true;
        why = "the file could not be written";
        return false;
    });
}

std::string model_solution_file(const std::string& run_line, const std::string& solution) {
    return "% " + run_line + solution;
}

bool VorixApp::write_solution(const char* path) {
    const std::string line = solution_line(*network);
    if (flatzinc) {
        // A model's solution as MiniZinc shows it: the run's figures as a comment, then what
        // minizinc prints for a MiniZinc model (its output item), or the FlatZinc solution
        // ("q = array1d(1..8, [...]);") for a FlatZinc model. The compiler's own variables
        // are not the model's and are left out.
        std::string solution = flatzinc_solution(*flatzinc, *network), error;
        if (!flatzinc->ozn.empty()) {
            std::string printed;
            if (format_with_ozn(flatzinc->ozn, solution, printed, error))
                solution = printed;
            else
                show_error_notice("Save Solution: the model's own output is left out; the "
                                  "solution is saved as FlatZinc prints it",
                                  error.c_str());
        }
        return write_through_temporary(path, [&](std::ostream& out, std::string& why) {
            out << model_solution_file(line, solution);
            if (out) return true;
            why = "the file could not be written";
            return false;
        });
    }
    VariableMap map;
    bool found = false;
    std::string error, names;
    // A CSP file converted by cspconv names its variables by the .map beside it.
    const bool named = read_map_beside(network->csp_name, map, found, error) && found &&
                       map_back(map, labels_text(*network), names, error);
    if (!error.empty())
        show_error_notice("Save Solution: the names of the .map beside the problem are left out",
                          error.c_str());
    return write_through_temporary(path, [&](std::ostream& out, std::string& why) {
        out << line;
        if (named) out << names;
        if (out) return true;
        why = "the file could not be written";
        return false;
    });
}
