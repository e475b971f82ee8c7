// SPDX-License-Identifier: MIT
// libFuzzer target: the FlatZinc reader on arbitrary bytes, then the model it gives compiled
// under small limits (what fzn-vorix does before a network is built). Every refusal must be
// a message; no input may crash, hang or take memory beyond the limits.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "compiler/compiler.h"
#include "flatzinc/fzn_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    FznFile file;
    FlatZincModel model;
    std::string error;
    if (!parse_fzn(in, "fuzz.fzn", file, error) || !build_flatzinc(file, "fuzz.fzn", model, error))
        return 0;
    CompileLimits limits;
    limits.memory_bytes = 64.0 * 1024 * 1024;
    limits.max_tuples = 1e5;
    limits.max_nodes = 1e5;
    Compiled compiled;
    compile(model.model, limits, compiled, error);
    return 0;
}
