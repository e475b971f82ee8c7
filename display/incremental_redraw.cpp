// Brings the network view up to date after a cycle without clearing it: only nodes whose
// look may have changed are painted again. Runs once per cycle, up to the timer rate, so the
// layout is computed once per call and each node costs one test unless it is drawn.
#include "constraints/constraint.h"
#include "display/display_globals.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// Repaints a node's circle in the given colour and outlines it in black.
void repaint_node(Display* display, unsigned long drawable, GC gc, const Box& box,
                  unsigned long fill, unsigned long black) {
    XSetForeground(display, gc, fill);
    fill_circle(display, drawable, gc, box);
    XSetForeground(display, gc, black);
    outline_circle(display, drawable, gc, box);
}

} // namespace

void VORIX::draw_changed_constraints(unsigned long window, Display* display, unsigned long drawable,
                                     GC gc) {
    const CanvasSize size = read_canvas_size(display, window);
    const ConstraintGrid grid = network_grid(*this, size);
    const LabelArea labels = network_label_area(*this, size);
    if (grid.too_many) {
        draw_too_many_constraints(display, drawable, gc, size.width);
        return;
    }
    const unsigned long red = colors[RED], white = colors[WHITE];
    const unsigned long blue = colors[BLUE], black = colors[BLACK];
    Islist_iter<Constraint> next(constraints);
    unsigned k = 0;
    for (Constraint* node = next(); node; node = next(), ++k) {
        // Only crossing the violation line counts: 2 to 3 or 0 to 1 looks the same.
        const bool on = node->state >= 2;
        if (on != (node->prev_state >= 2))
            repaint_node(display, drawable, gc, constraint_box(grid, k), on ? red : white, black);
        // Shown lines go again every cycle: a later node's fill may have covered part of them.
        if (node->show_connections == 1) {
            XSetForeground(display, gc, blue);
            draw_connections(display, drawable, gc, *node, connection_start(grid, k), labels);
            XSetForeground(display, gc, black);
        }
    }
}

void VORIX::draw_changed_variables(unsigned long window, Display* display, unsigned long drawable,
                                   GC gc) {
    const CanvasSize size = read_canvas_size(display, window);
    const LabelArea labels = network_label_area(*this, size);
    const unsigned long red = colors[RED], white = colors[WHITE], black = colors[BLACK];
    // Per variable only two labels can need paint: the one on now (red, again if unchanged)
    // and the one on before (wiped); they go in ascending value order.
    for (unsigned v = 0; v < num_variables; ++v) {
        const Variable& var = *variables[v];
        const unsigned now = var.value, before = var.old_value;
        const bool wipe = before != now && before < var.domain_size;
        if (wipe && before < now)
            repaint_node(display, drawable, gc, label_box(labels, v, before), white, black);
        repaint_node(display, drawable, gc, label_box(labels, v, now), red, black);
        if (wipe && before > now)
            repaint_node(display, drawable, gc, label_box(labels, v, before), white, black);
    }
}
