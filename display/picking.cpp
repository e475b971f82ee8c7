// Finding the node under the pointer: the same layout and boxes as the drawing, with a pick
// area round each box's top left corner. Where areas overlap the node met first wins.
#include "display/picking.h"

#include <cstdio>

#include "constraints/constraint.h"
#include "display/canvas_hooks.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// The last y of the constraint area; the label area starts below it.
constexpr int CONSTRAINT_AREA_BOTTOM = 169;

void show_in_footer(const char* line) {
    if (left_footer_hook) left_footer_hook(line);
}

} // namespace

int pick_constraint(VORIX& network, unsigned long window, Display* display, unsigned long drawable,
                    GC gc, int x, int y, PickMode mode) {
    return pick_constraint(
        network, Surface{display, drawable, gc, read_canvas_view(display, window)}, x, y, mode);
}

int pick_constraint(VORIX& network, const Surface& surface, int x, int y, PickMode mode) {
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
                      node->isA(), node->weight, node->state >= 2 ? "ON" : "OFF",
                      static_cast<int>(node->firings));
        show_in_footer(line);
        return 1;
    }
    case PickMode::Explain: {
        // Kept past the call: the explanation window may hold on to the text it is given.
        static char explanation[504];
        node->explain_violation(explanation, sizeof explanation);
        if (show_expl_message_hook) show_expl_message_hook(explanation);
        return 1;
    }
    }
    return 0;
}

bool in_constraint_area(const CanvasView& view, int y) {
    return y + view.top <= CONSTRAINT_AREA_BOTTOM;
}

int pick_label(VORIX& network, const CanvasView& view, int x, int y) {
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
            show_in_footer(line);
            return 1;
        }
    }
    return 0;
}
