// SPDX-License-Identifier: MIT
#include "flatzinc/fzn_output.h"

namespace {

// Renders one solution as text by walking the model's outputs in order and asking value_of for
// each variable's value, which value_text prints as true/false or as a number.
std::string value_text(bool boolean, FdValue v) {
    if (boolean) return v ? "true" : "false";
    return std::to_string(v);
}

} // namespace

std::string solution_text(const FlatZincModel& model,
                          const std::function<FdValue(FdVar)>& value_of) {
    std::string text;
    for (const FznOutput& out : model.outputs) {
        text += out.name + " = ";
        if (out.dims.empty()) {
            // Empty dims mark a scalar, and front() relies on vars holding its one variable.
            text += value_text(out.boolean, value_of(out.vars.front()));
        } else {
            // Index sets 1..2 and 1..3 open with "array2d(1..2, 1..3, [".
            text += "array" + std::to_string(out.dims.size()) + "d(";
            for (const auto& dim : out.dims)
                text += std::to_string(dim.first) + ".." + std::to_string(dim.second) + ", ";
            text += "[";
            for (std::size_t i = 0; i < out.vars.size(); ++i) {
                if (i) text += ", ";
                text += value_text(out.boolean, value_of(out.vars[i]));
            }
            text += "])";
        }
        text += ";\n";
    }
    text += "----------\n";
    return text;
}
