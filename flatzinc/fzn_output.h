// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <string>

#include "flatzinc/fzn_model.h"

// A solution as MiniZinc reads it back: "x = 3;" and "a = array1d(1..4, [1, 2, 3, 4]);" lines,
// in the order the file declared them, then "----------".
std::string solution_text(const FlatZincModel& model,
                          const std::function<FdValue(FdVar)>& value_of);
