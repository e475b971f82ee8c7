// Brings the network view up to date after a cycle without clearing it: only nodes whose
// look may have changed are painted again. Runs once per cycle, up to the timer rate, so the
// layout is computed once per call and each node costs one test unless it is drawn; a node out
// of sight of a zoomed view costs no Xlib call.
#include "constraints/constraint.h"
#include "display/block_drawing.h"
#include "display/network_view.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// Repaints a node's circle in the given colour and outlines it, where it can be seen.
void repaint_node(const Surface& s, const Box& box, unsigned long fill, unsigned long outline) {
    if (!s.shows(box)) return;
    XSetForeground(s.display, s.gc, fill);
    fill_circle(s, box);
    XSetForeground(s.display, s.gc, outline);
    outline_circle(s, box);
}

} // namespace

void draw_changed_constraint_nodes(VORIX& network, const Surface& s) {
    const CanvasSize size = virtual_size(s.view);
    const ConstraintGrid grid = network_grid(network, size);
    const LabelArea labels = network_label_area(network, size);
    if (grid.too_many) {
        const ConstraintBlocks blocks =
            layout_constraint_blocks(grid, size.width, network.num_constraints);
        if (blocks.shown)
            draw_changed_constraint_blocks(network, s, blocks);
        else
            draw_too_many_constraints(s);
        return;
    }
    const unsigned long red = s.style.colors[Colour::red], white = s.style.colors[Colour::white];
    const unsigned long blue = s.style.colors[Colour::blue], black = s.style.colors[Colour::black];
    Islist_iter<Constraint> next(network.constraints);
    unsigned k = 0;
    for (Constraint* node = next(); node; node = next(), ++k) {
        // Only crossing the violation line counts: 2 to 3 or 0 to 1 looks the same.
        const bool on = node->state() >= 2;
        if (on != (node->prev_state() >= 2))
            repaint_node(s, constraint_box(grid, k), on ? red : white, black);
        // Shown lines go again every cycle: a later node's fill may have covered part of them.
        if (node->show_connections == 1) {
            XSetForeground(s.display, s.gc, blue);
            draw_connections(s, *node, connection_start(grid, k), labels);
            XSetForeground(s.display, s.gc, black);
        }
    }
}

void draw_changed_label_nodes(VORIX& network, const Surface& s) {
    const LabelArea labels = network_label_area(network, virtual_size(s.view));
    const LabelCells cells =
        layout_label_cells(labels, virtual_size(s.view).width, network.num_variables);
    if (cells.shown) {
        draw_changed_label_cells(network, s, cells);
        return;
    }
    const unsigned long red = s.style.colors[Colour::red], white = s.style.colors[Colour::white],
                        black = s.style.colors[Colour::black];
    // Per variable only two labels can need paint: the one on now (red, again if unchanged)
    // and the one on before (wiped); they go in ascending value order.
    bool greyed = false; // a pruned label's outline left the foreground grey
    for (unsigned v = 0; v < network.num_variables; ++v) {
        const Variable& var = *network.variables[v];
        const unsigned now = var.value, before = var.old_value;
        const bool wipe = before != now && before < var.domain_size;
        // a pruned label keeps its grey outline (one that was on before pruning is wiped)
        const unsigned long before_outline =
            wipe ? label_outline_pixel(network, s.style, v, before) : black;
        const unsigned long now_outline = label_outline_pixel(network, s.style, v, now);
        if (wipe && before < now)
            repaint_node(s, label_box(labels, v, before), white, before_outline);
        repaint_node(s, label_box(labels, v, now), red, now_outline);
        if (wipe && before > now)
            repaint_node(s, label_box(labels, v, before), white, before_outline);
        greyed = greyed || before_outline != black || now_outline != black;
    }
    if (greyed) XSetForeground(s.display, s.gc, black);
}
