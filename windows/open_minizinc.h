// SPDX-License-Identifier: MIT
// A MiniZinc model opened in the window: flattened by the minizinc program with the vorix
// solver library (support/minizinc_flattening.h), then opened as a FlatZinc model. The data
// file goes with the model: chosen beside it, or named on the command line.
#pragma once

#include <string>

// Whether the path names a MiniZinc model (".mzn") or data file (".dzn").
bool is_minizinc_path(const char* path);

// The model and the data to flatten for a chosen file: a model takes the data file of the
// same name beside it when there is one; a data file takes the only model of its folder, or
// else of the folder above. False with the reason when no model (or more than one) is there.
bool minizinc_inputs(const std::string& chosen, std::string& model, std::string& data,
                     std::string& error);

// Whether minizinc refused the model for want of its data ("variable `n' must be defined").
bool needs_data(const std::string& minizinc_message);

// Asks for the model's data file in a chooser of .dzn files; empty when none was chosen.
std::string ask_for_data_file(const std::string& model);
