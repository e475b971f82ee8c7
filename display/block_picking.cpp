// SPDX-License-Identifier: MIT
// Picking in the block view: a press on a cell of many nodes reports the cell (how many of its
// nodes are violated or on, and MENU explains the violated ones), since no single node can be
// told apart there; a cell of one label is that label.
#include <algorithm>
#include <cstdio>
#include <string>

#include "constraints/constraint.h"
#include "display/block_drawing.h"
#include "display/block_layout.h"
#include "display/picking.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// An explanation window of a cell lists at most this many violated nodes...
constexpr unsigned EXPLAINED_NODES = 5;
// ...in at most this many characters.
constexpr std::size_t EXPLANATION_LIMIT = 1000;

std::string range(const char* one, const char* many, unsigned first, unsigned last) {
    return first == last
               ? std::string(one) + " " + std::to_string(first)
               : std::string(many) + " " + std::to_string(first) + " to " + std::to_string(last);
}

std::string explain_block(VORIX& network, const ConstraintBlocks& b, unsigned block,
                          const PickReporter& reporter) {
    const unsigned first = block_first_node(b, block), size = block_size(b, block);
    std::string list;
    unsigned violated = 0, explained = 0;
    Islist_iter<Constraint> next(network.constraints);
    unsigned k = 0;
    for (Constraint* node = next(); node && k < first + size; node = next(), ++k) {
        if (k < first || node->state() < 2) continue;
        ++violated;
        const std::string text = explained < EXPLAINED_NODES ? explanation_of(*node, reporter) : "";
        if (explained < EXPLAINED_NODES && list.size() + 1 + text.size() <= EXPLANATION_LIMIT) {
            list += '\n';
            list += text;
            ++explained;
        }
    }
    const std::string nodes = std::to_string(size) + " constraint nodes in this cell";
    if (violated == 0) return "None of the " + nodes + " is violated.";
    std::string text = std::to_string(violated) + " of the " + nodes +
                       (violated == 1 ? " is violated:" : " are violated:") + list;
    if (explained < violated) text += "\nand " + std::to_string(violated - explained) + " more.";
    return text;
}

} // namespace

int pick_constraint_block(VORIX& network, const ConstraintBlocks& b, int x, int y, PickMode mode,
                          PickReporter& reporter) {
    const unsigned block = constraint_block_at(b, x, y);
    if (block == NO_CELL) return 0;
    const unsigned first = block_first_node(b, block), size = block_size(b, block);
    if (size == 0) return 0;
    if (size == 1) {
        Islist_iter<Constraint> next(network.constraints);
        Constraint* node = next();
        for (unsigned k = 0; node && k < first; ++k)
            node = next();
        return node ? act_on_constraint(*node, mode, reporter) : 0;
    }
    if (mode == PickMode::Explain) {
        reporter.show_explanation(explain_block(network, b, block, reporter).c_str());
        return 1;
    }
    unsigned violated = 0;
    Islist_iter<Constraint> next(network.constraints);
    unsigned k = 0;
    for (Constraint* node = next(); node && k < first + size; node = next(), ++k)
        violated += k >= first && node->state() >= 2;
    std::string line = "Cell of " + std::to_string(size) +
                       " constraint nodes: " + std::to_string(violated) + " violated";
    // SELECT toggles one node's lines: a cell of many has none to show.
    if (mode == PickMode::Toggle) line += "; no connection lines in a cell of many nodes";
    reporter.show_footer_line(line.c_str());
    return mode == PickMode::Toggle ? 0 : 1;
}

int pick_label_cell(VORIX& network, const LabelCells& c, int x, int y, PickReporter& reporter) {
    unsigned column = 0, row = 0;
    if (!label_cell_at(c, x, y, column, row)) return 0;
    const CellShare share = label_cell_share(network, c, column, row);
    if (share.whole == 0) return 0; // below every domain of the column
    const unsigned first_var = column * c.per_column, first_value = row * c.per_row;
    if (c.single_labels()) {
        report_label(*network.variables[first_var], first_var, first_value, reporter);
        return 1;
    }
    const unsigned last_var = std::min(network.num_variables, first_var + c.per_column) - 1;
    unsigned last_value = first_value;
    for (unsigned v = first_var; v <= last_var; ++v)
        last_value = std::max(
            last_value, std::min(network.variables[v]->domain_size, first_value + c.per_row) - 1);
    const std::string line = range("Variable", "Variables", first_var, last_var) + ", " +
                             range("value", "values", first_value, last_value) + ": " +
                             std::to_string(share.part) + " of " + std::to_string(share.whole) +
                             " labels on";
    reporter.show_footer_line(line.c_str());
    return 1;
}
