// The parameter checks that come before every generation, shared by the window and mkprob-batch.
#pragma once

#include <string>

#include "generator/parameters.h"

// The largest number of variables; the combination array of the illegal generator holds 200.
constexpr int max_generator_variables = 199;

// Runs the checks in their fixed order and returns the message of the first that fails,
// or nullptr when the parameters may be generated. The file name is not looked at.
const char* check_parameters(const GeneratorParameters& p);

// The allowed range of the field that failed the first range check (checks 1 to 7), as a line
// to show under the check's message, "Allowed: Number of Variables 1 to 199"; empty when no
// range check fails.
std::string allowed_range(const GeneratorParameters& p);
