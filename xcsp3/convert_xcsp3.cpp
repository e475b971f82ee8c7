#include "xcsp3/convert_xcsp3.h"

#include <algorithm>

#include "xcsp3/xcsp3_model.h"

namespace {

// The map names the instance's variables only: a variable of the problem that no declared
// variable of that name reads is the converter's own, "(aux_3)", and a declared variable that
// reads another's (presolve unified them) is listed after it, with its own values.
void name_apart(Xcsp3Conversion& out, const Xcsp3Model& read) {
    // Symbolic variables show their symbols.
    const auto shown = [&](std::size_t v, FdValue value) {
        return read.symbolic[v] && value >= 0 &&
                       static_cast<std::size_t>(value) < read.symbols.size()
                   ? read.symbols[static_cast<std::size_t>(value)]
                   : std::to_string(value);
    };
    for (std::size_t v = 0; v < out.names.size(); ++v) {
        const std::size_t k = static_cast<std::size_t>(out.bindings[v].csp_var);
        if (read.symbolic[v] && out.map[k].name == out.names[v])
            for (std::size_t i = 0; i < out.map[k].values.size(); ++i)
                out.map[k].values[i] = shown(v, out.bindings[v].values[i]);
    }
    std::vector<bool> owned(out.map.size(), false);
    for (std::size_t v = 0; v < out.names.size(); ++v) {
        const std::size_t k = static_cast<std::size_t>(out.bindings[v].csp_var);
        if (out.map[k].name == out.names[v] && !owned[k]) owned[k] = true;
    }
    for (std::size_t k = 0; k < out.map.size(); ++k)
        if (!owned[k]) out.map[k].name = "(" + out.map[k].name + ")";
    std::vector<bool> listed(out.map.size(), false);
    for (std::size_t v = 0; v < out.names.size(); ++v) {
        const std::size_t k = static_cast<std::size_t>(out.bindings[v].csp_var);
        if (out.map[k].name == out.names[v] && !listed[k]) {
            listed[k] = true;
            continue;
        }
        MappedAlias alias{out.names[v], {}};
        for (FdValue value : out.bindings[v].values)
            alias.values.push_back(shown(v, value));
        out.map[k].also.push_back(std::move(alias));
    }
}

} // namespace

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
    name_apart(out, read);
    return true;
}
