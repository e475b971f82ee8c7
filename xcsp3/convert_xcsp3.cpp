#include "xcsp3/convert_xcsp3.h"

#include <algorithm>

#include "xcsp3/xcsp3_model.h"

bool convert_xcsp3(const std::string& xml, const std::string& source, Xcsp3Conversion& out,
                   std::string& error, double memory_limit) {
    out = Xcsp3Conversion();
    Xcsp3Model read;
    if (!read_xcsp3(xml, source, read, error, memory_limit)) return false;
    // The compiler gets what reading left of the memory limit.
    CompileLimits limits;
    limits.memory_bytes = std::max(0.0, memory_limit - read.memory_used);
    Compiled compiled;
    if (!compile(read.model, limits, compiled, error)) return false;
    if (compiled.unsatisfiable) {
        error = source + ": the instance has no solution: " + compiled.unsat_reason;
        return false;
    }
    out.problem = std::move(compiled.problem);
    out.map = std::move(compiled.map);
    out.notes = std::move(read.notes);
    out.notes.insert(out.notes.end(), compiled.notes.begin(), compiled.notes.end());
    for (const FdVariable& v : read.model.vars())
        if (v.output) out.names.push_back(v.name);
    out.bindings = std::move(compiled.bindings);
    // A declared variable that presolve fixed or left in no constraint still gets a variable
    // of the CSP (one value, or all of them), so that the map names every variable of the
    // instance and --map-back prints a whole solution.
    for (std::size_t v = 0; v < out.names.size(); ++v) {
        FdBinding& b = out.bindings[v];
        if (b.csp_var >= 0) continue;
        if (!b.free) b.values = {b.fixed};
        b.free = false;
        b.csp_var = static_cast<int>(out.problem.domains.size());
        out.problem.domains.push_back(static_cast<unsigned>(b.values.size()));
        MappedVariable mapped{read.model.vars()[v].name, {}};
        for (FdValue value : b.values)
            mapped.values.push_back(std::to_string(value));
        out.map.push_back(std::move(mapped));
    }
    out.bindings.resize(out.names.size()); // the declared variables come first
    return true;
}
