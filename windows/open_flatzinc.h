// SPDX-License-Identifier: MIT
// A FlatZinc model opened in the window: read, compiled into a problem in memory and loaded
// into the network from there. What it keeps lets the window name the variables as the model
// does and print a solution as MiniZinc reads it.
#pragma once

#include <string>

#include "compiler/compiler.h"
#include "display/named_explanation.h"
#include "flatzinc/fzn_model.h"
#include "support/variable_map.h"

class VORIX;

// The problem's variables by the names a user of the model knows: an element of an output
// array by the array's name and index ("q[3]", "grid[2,3]"), an output variable by its name,
// any other variable of the model by its own name; the compiler's own variables (auxiliary
// ones, and those MiniZinc introduced) keep their names, marked "(auxiliary)".
class ModelNames final : public LabelNames {
  public:
    VariableMap map;       // name and model values of each problem variable
    std::vector<bool> own; // per problem variable: the compiler's, not the model's
    std::string variable(unsigned variable) const override;
    std::string value(unsigned variable, unsigned value) const override;
};

ModelNames model_names(const FlatZincModel& model, const Compiled& compiled);

struct OpenedFlatZinc {
    FlatZincModel model;
    Compiled compiled;           // its map names the problem's variables by the compiler's names
    bool compiled_whole = false; // the model was read and compiled (it may still be refused)
    ModelNames names;            // the model's names of the problem's variables
    // A MiniZinc model: its file name (windows show it rather than the flattened file's) and
    // its output model (.ozn), which prints a solution as minizinc would.
    std::string minizinc_model;
    std::string ozn;
};

// Whether the path names a FlatZinc model (it ends in ".fzn").
bool is_flatzinc_path(const char* path);

// Reads, compiles and loads the model at `path` into the network; false with the reason (a
// refused constraint by name with its figure, a model with nothing left to solve, a load
// error). The network is left as VORIX::load leaves it after a failure.
bool open_flatzinc(VORIX& network, const char* path, OpenedFlatZinc& out, std::string& error);

// MiniZinc's whole answer for a model that presolve settles without the network (open_flatzinc
// then refuses it): "=====UNSATISFIABLE=====" for one proved to have no solution, the solution
// and "==========" when every variable is fixed; empty for any other model.
std::string settled_answer(const OpenedFlatZinc& opened);

// The network's current labels as the model's solution: "x = 3;" lines, then "----------".
std::string flatzinc_solution(const OpenedFlatZinc& opened, const VORIX& network);
