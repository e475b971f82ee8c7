// File > Save Solution...: the network's current labels in the form of vorix-batch's result
// line ("solved=1 cycles=57 energy=0 violated=0 labels=1 0 3 2"), followed, when the problem
// was converted by cspconv and its .map lies beside it, by one "name value" line per variable
// in the original file's names and values.
#pragma once

#include <string>

#include "support/variable_map.h"

class VORIX;

// "<problem>-cycle<N>.sol" for the problem file at csp_path after `cycle` cycles.
std::string solution_file_name(const char* csp_path, unsigned cycle);

// The file cspconv writes beside a converted problem: "<csp_path>.map".
std::string map_path_for(const char* csp_path);

// The first line: the run's figures and "labels=" with one value number per variable.
std::string solution_line(VORIX& network);

// The map beside the problem. Absent, it is no error: true with `found` false. false with the
// reason when it is there but cannot be read.
bool read_map_beside(const char* csp_path, VariableMap& map, bool& found, std::string& error);

// A model's solution file: the run's line as a MiniZinc comment ("% solved=1 cycles=..."),
// then the solution as MiniZinc prints it.
std::string model_solution_file(const std::string& run_line, const std::string& solution);
