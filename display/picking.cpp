// Finding the node under the pointer: the same layout and boxes as the drawing, with a pick
// area round each box's top left corner. Where areas overlap the node met first wins.
#include "display/picking.h"

#include <cstdio>
#include <string>

#include "constraints/constraint.h"
#include "display/canvas_hooks.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// The last y of the constraint area; the label area starts below it.
constexpr int CONSTRAINT_AREA_BOTTOM = 169;

} // namespace

int pick_constraint(VORIX& network, const Surface& surface, int x, int y, PickMode mode,
                    PickReporter& reporter) {
    const CanvasSize size = virtual_size(surface.view);
    const ConstraintGrid grid = network_grid(network, size);
    network_label_area(network, size);
    if (grid.too_many) {
        draw_too_many_constraints(surface);
        return 1;
    }
    x += surface.view.left;
    y += surface.view.top;
    Islist_iter<Constraint> next(network.constraints);
    unsigned k = 0;
    Constraint* node = next();
    while (node && !hits_constraint(grid, k, x, y)) {
        node = next();
        ++k;
    }
    if (!node) return 0;

    switch (mode) {
    case PickMode::Toggle:
        node->show_connections = node->show_connections != 0 ? 0 : 1;
        return 1;
    case PickMode::Inspect: {
        char line[128];
        std::snprintf(line, sizeof line, "Constraint Type:%s   Weight:%d   State:%s   Firings:%d ",
                      node->isA(), node->weight(), node->state() >= 2 ? "ON" : "OFF",
                      static_cast<int>(node->firings()));
        reporter.show_footer_line(line);
        return 1;
    }
    case PickMode::Explain: {
        char explanation[504];
        node->explain_violation(explanation, sizeof explanation);
        reporter.show_explanation(explanation);
        return 1;
    }
    }
    return 0;
}

bool in_constraint_area(const CanvasView& view, int y) {
    return y + view.top <= CONSTRAINT_AREA_BOTTOM;
}

int pick_label(VORIX& network, const CanvasView& view, int x, int y, PickReporter& reporter) {
    const LabelArea labels = network_label_area(network, virtual_size(view));
    x += view.left;
    y += view.top;
    for (unsigned v = 0; v < network.num_variables; ++v) {
        const Variable& var = *network.variables[v];
        for (unsigned a = 0; a < var.domain_size; ++a) {
            if (!hits_label(labels, v, a, x, y)) continue;
            char line[96];
            std::snprintf(line, sizeof line, "Total Input:%d   State:%s   Firings:%d ",
                          var.input[a], var.on(a) ? "ON" : "OFF", static_cast<int>(var.firings[a]));
            const std::string name = reporter.label_name(v, a);
            reporter.show_footer_line(name.empty() ? line : (line + ("  " + name)).c_str());
            return 1;
        }
    }
    return 0;
}
