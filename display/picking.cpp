// Finding the node under the pointer: the same layout and boxes as the drawing, with a pick
// area round each box's top left corner. Where areas overlap the node met first wins.
#include "display/picking.h"

#include <cstdio>
#include <string>

#include "constraints/constraint.h"
#include "display/block_layout.h"
#include "display/canvas_hooks.h"
#include "display/named_explanation.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// The last y of the constraint area; the label area starts below it.
constexpr int CONSTRAINT_AREA_BOTTOM = 169;

} // namespace

// A null names() selects the node's own sentence, written into a local buffer whose size is passed
// along; the returned string is a copy of it.
std::string explanation_of(Constraint& node, const PickReporter& reporter) {
    if (const LabelNames* names = reporter.names()) return named_explanation(node, *names);
    char explanation[504];
    node.explain_violation(explanation, sizeof explanation);
    return explanation;
}

// Each mode returns 1 from its own case, so the final 0 is reached only by a value outside the
// enumeration. Toggle changes just the flag and draws nothing itself.
int act_on_constraint(Constraint& node, PickMode mode, PickReporter& reporter) {
    switch (mode) {
    case PickMode::Toggle:
        node.show_connections = node.show_connections != 0 ? 0 : 1;
        return 1;
    case PickMode::Inspect: {
        char line[128];
        // snprintf cuts the line to fit the buffer, and the firings are cast because %d needs an
        // int. A state of 2 or more counts as ON.
        std::snprintf(line, sizeof line, "Constraint Type:%s   Weight:%d   State:%s   Firings:%d ",
                      node.isA(), node.weight(), node.state() >= 2 ? "ON" : "OFF",
                      static_cast<int>(node.firings()));
        reporter.show_footer_line(line);
        return 1;
    }
    case PickMode::Explain: {
        reporter.show_explanation(explanation_of(node, reporter).c_str());
        return 1;
    }
    }
    return 0;
}

int pick_constraint(VORIX& network, const Surface& surface, int x, int y, PickMode mode,
                    PickReporter& reporter) {
    const CanvasSize size = virtual_size(surface.view);
    const ConstraintGrid grid = network_grid(network, size);
    network_label_area(network, size);
    // From here on the point is virtual, as the boxes are: a press at x 10 with the view scrolled
    // to 300 is looked up at 310.
    x += surface.view.left;
    y += surface.view.top;
    // With too many nodes for the grid, the press goes to the blocks. If those cannot be shown
    // either, the message is drawn and 1 returned, although no node was picked.
    if (grid.too_many) {
        const ConstraintBlocks blocks =
            layout_constraint_blocks(grid, size.width, network.num_constraints);
        if (blocks.shown) return pick_constraint_block(network, blocks, x, y, mode, reporter);
        draw_too_many_constraints(surface);
        return 1;
    }
    Islist_iter<Constraint> next(network.constraints);
    unsigned k = 0;
    Constraint* node = next();
    // k is the node's position in the list and also its place in the grid, so both must advance
    // together.
    while (node && !hits_constraint(grid, k, x, y)) {
        node = next();
        ++k;
    }
    if (!node) return 0;
    return act_on_constraint(*node, mode, reporter);
}

void report_label(const Variable& var, unsigned v, unsigned a, PickReporter& reporter) {
    char line[96];
    std::snprintf(line, sizeof line, "Total Input:%d   State:%s   Firings:%d ", var.input[a],
                  var.on(a) ? "ON" : "OFF", static_cast<int>(var.firings[a]));
    const std::string name = reporter.label_name(v, a);
    // The joined string is a temporary that lives until the call has returned, so its c_str() is
    // valid only during show_footer_line.
    reporter.show_footer_line(name.empty() ? line : (line + ("  " + name)).c_str());
}

bool in_constraint_area(const CanvasView& view, int y) {
    // Unzoomed, the last row of the area is included: with top 0, y 169 is inside and 170 is not.
    // When zoomed, the limit is the label area's first row, hence the strict comparison.
    if (!(view.zoom > 1.0)) return y + view.top <= CONSTRAINT_AREA_BOTTOM;
    return y + view.top < label_area_top(view.zoom);
}

int pick_label(VORIX& network, const CanvasView& view, int x, int y, PickReporter& reporter) {
    const CanvasSize size = virtual_size(view);
    const LabelArea labels = network_label_area(network, size);
    x += view.left;
    y += view.top;
    const LabelCells cells = layout_label_cells(labels, size.width, network.num_variables);
    // Once cells are shown, they decide the result alone; the search through single labels is not
    // tried after a miss.
    if (cells.shown) return pick_label_cell(network, cells, x, y, reporter);
    for (unsigned v = 0; v < network.num_variables; ++v) {
        const Variable& var = *network.variables[v];
        for (unsigned a = 0; a < var.domain_size; ++a) {
            if (!hits_label(labels, v, a, x, y)) continue;
            report_label(var, v, a, reporter);
            return 1;
        }
    }
    return 0;
}
