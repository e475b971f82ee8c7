// SPDX-License-Identifier: MIT
#include "engine/variable_graph.h"

#include <algorithm>

#include "constraints/atmost.h"
#include "constraints/binary.h"
#include "constraints/illegal.h"
#include "constraints/measured.h"
#include "engine/vorix.h"

// Each variable's list is gathered from the nodes of its table (those of the file, not the
// evolved ones), a stamp per variable keeping it free of repeats; a list that already holds
// every variable takes no more work, so large nodes over the same variables cost their size.
void VariableGraph::build(const VORIX& net) {
    clear();
    const unsigned n = net.num_variables;
    start_.assign(n + 1, 0);
    std::vector<unsigned> stamp(n, 0);
    for (unsigned u = 0; u < n; ++u) {
        const std::size_t first = neighbours_.size();
        auto mark = [&](unsigned w) {
            if (stamp[w] == u + 1) return;
            stamp[w] = u + 1;
            neighbours_.push_back(w);
        };
        for (int j = 0; j < net.con_base[u] && neighbours_.size() - first < n; ++j) {
            const Constraint* c = net.con_table[u][j];
            switch (c->shape()) {
            case NodeShape::Binary: {
                const auto* b = static_cast<const BinaryC*>(c);
                mark(b->var1 == u ? b->var2 : b->var1);
                break;
            }
            case NodeShape::Tuple: {
                const auto* t = static_cast<const BaseIllegalC*>(c);
                for (unsigned p = 0; p < t->arity; ++p)
                    mark(t->vars[p]);
                break;
            }
            case NodeShape::Cardinality: {
                const auto* m = static_cast<const AtMostC*>(c);
                for (unsigned p = 0; p < m->num_vars; ++p)
                    mark(m->vars[p]);
                break;
            }
            case NodeShape::Measured: {
                const auto* m = static_cast<const MeasuredC*>(c);
                for (unsigned p = 0; p < m->num_vars; ++p)
                    mark(m->vars[p]);
                break;
            }
            }
        }
        std::sort(neighbours_.begin() + static_cast<std::ptrdiff_t>(first), neighbours_.end());
        start_[u + 1] = static_cast<unsigned>(neighbours_.size());
    }
    neighbours_.shrink_to_fit();
    built_ = true;
}

void VariableGraph::clear() {
    built_ = false;
    start_ = {};
    neighbours_ = {};
}

bool VariableGraph::joined(unsigned i, unsigned j) const {
    if (!built_ || i >= variables()) return false;
    return std::binary_search(begin(i), end(i), j);
}
