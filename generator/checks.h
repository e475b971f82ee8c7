// The parameter checks that come before every generation, shared by the window and mkprob-batch.
#pragma once

#include "generator/parameters.h"

// The largest number of variables; the combination array of the illegal generator holds 200.
constexpr int max_generator_variables = 199;

// Runs the checks in their fixed order and returns the message of the first that fails,
// or nullptr when the parameters may be generated. The file name is not looked at.
const char* check_parameters(const GeneratorParameters& p);
