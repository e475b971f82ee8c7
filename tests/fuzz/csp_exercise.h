// What the CSP fuzzer does with one input, shared with the regression test: read it; when a
// problem loads, every node's explanation and written form, then a few cycles under each
// model. The random generator is seeded the same way for every input, so a finding replays.
#pragma once
#include <cstdlib>
#include <sstream>
#include <string>

#include "constraints/constraint.h"
#include "engine/vorix.h"

namespace csp_exercise {

constexpr int CYCLES_PER_MODEL = 4;

inline void explain_every_node(VORIX& net) {
    char text[256];
    std::ostringstream written;
    Islist_iter<Constraint> it(net.constraints);
    while (Constraint* c = it()) {
        c->explain_violation(text, sizeof text);
        written << *c;
    }
}

// 1 when the text loaded as a problem, 0 when it was refused.
inline int run(VORIX& net, const std::string& text) {
    std::istringstream in(text);
    if (!net.read_csp(in, "fuzz")) return 0;
    explain_every_node(net);
    for (int model = 0; model < 3; ++model) {
        net.random.seed(1);
        net.model = static_cast<Model>(model);
        net.initiate();
        for (int i = 0; i < CYCLES_PER_MODEL && !net.memory_exceeded; ++i)
            if (net.iteration()) break;
        net.network_energy();
        net.network_violated();
    }
    return 1;
}

} // namespace csp_exercise
