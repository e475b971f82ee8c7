// SPDX-License-Identifier: MIT
// A FlatZinc model opened in the window: read, compiled into a problem in memory and loaded
// into the network from there. What it keeps lets the window name the variables as the model
// does and print a solution as MiniZinc reads it.
#pragma once

#include <string>

#include "compiler/compiler.h"
#include "flatzinc/fzn_model.h"

class VORIX;

struct OpenedFlatZinc {
    FlatZincModel model;
    Compiled compiled;           // its map names the problem's variables by the model's names
    bool compiled_whole = false; // the model was read and compiled (it may still be refused)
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
