#include "tools/convert_xcsp3.h"

#include <algorithm>

#include "tools/xcsp3_model.h"

namespace {

// Variables that presolve unified (x = y) and then left in no constraint come back from
// compile() each free on its own, as if they could differ. An equality of the model between
// two of them (a*x - a*y = 0 once fixed variables are put in) makes them one variable here:
// it is a constraint of the model, so joining them never loses a solution.
// Returns per variable the one it is joined to (itself when none).
std::vector<std::size_t> equal_free_variables(const FdModel& model,
                                              const std::vector<FdBinding>& bindings) {
    const std::size_t n = bindings.size();
    std::vector<std::size_t> parent(n);
    for (std::size_t v = 0; v < n; ++v)
        parent[v] = v;
    const auto find = [&](std::size_t v) {
        while (parent[v] != v)
            v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const FdConstraint& c : model.constraints()) {
        if (c.kind != FdConstraint::Kind::Linear || c.rel != FdRel::Eq) continue;
        long double rest = static_cast<long double>(c.rhs);
        std::vector<std::pair<std::size_t, long double>> terms; // free variable, coefficient
        bool fits = true;
        for (std::size_t i = 0; i < c.vars.size() && fits; ++i) {
            const std::size_t v = static_cast<std::size_t>(c.vars[i]);
            if (bindings[v].csp_var < 0 && !bindings[v].free) {
                rest -= static_cast<long double>(c.coefs[i]) * bindings[v].fixed;
            } else if (bindings[v].free) {
                const auto at = std::find_if(terms.begin(), terms.end(),
                                             [&](const auto& t) { return t.first == find(v); });
                if (at == terms.end())
                    terms.push_back({find(v), static_cast<long double>(c.coefs[i])});
                else
                    at->second += static_cast<long double>(c.coefs[i]);
            } else {
                fits = false;
            }
        }
        if (fits && rest == 0 && terms.size() == 2 && terms[0].second != 0 &&
            terms[0].second == -terms[1].second)
            // The first stays the representative: a declared variable before those introduced.
            parent[std::max(terms[0].first, terms[1].first)] =
                std::min(terms[0].first, terms[1].first);
    }
    std::vector<std::size_t> joined(n);
    for (std::size_t v = 0; v < n; ++v)
        joined[v] = find(v);
    return joined;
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
    const std::vector<std::size_t> joined = equal_free_variables(read.model, compiled.bindings);
    out.bindings = std::move(compiled.bindings);
    // A declared variable that presolve fixed or left in no constraint still gets a variable
    // of the CSP (one value, or all of them), so that the map names every variable of the
    // instance and --map-back prints a whole solution.
    for (std::size_t v = 0; v < out.names.size(); ++v) {
        FdBinding& b = out.bindings[v];
        if (b.csp_var >= 0 || joined[v] != v) continue;
        if (!b.free) b.values = {b.fixed};
        b.free = false;
        b.csp_var = static_cast<int>(out.problem.domains.size());
        out.problem.domains.push_back(static_cast<unsigned>(b.values.size()));
        MappedVariable mapped{read.model.vars()[v].name, {}};
        for (FdValue value : b.values)
            mapped.values.push_back(std::to_string(value));
        out.map.push_back(std::move(mapped));
    }
    for (std::size_t v = 0; v < out.names.size(); ++v)
        if (joined[v] != v) out.bindings[v] = out.bindings[joined[v]];
    out.bindings.resize(out.names.size()); // the declared variables come first
    return true;
}
