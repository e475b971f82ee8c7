// SPDX-License-Identifier: MIT
// A MiniZinc model's solution as minizinc prints it: the FlatZinc solution ("q = ...;" lines
// and "----------") read by `minizinc --ozn-file` with the model's output model (.ozn), which
// applies the model's output item. minizinc runs as a child process (argument vector, no
// shell) on files of a private temporary folder, within a time limit.
#pragma once

#include <chrono>
#include <string>

// false with the reason (no minizinc, a refused output model, the time limit).
bool format_with_ozn(const std::string& ozn, const std::string& flatzinc_solution,
                     std::string& printed, std::string& error,
                     std::chrono::seconds time_limit = std::chrono::seconds(20));
