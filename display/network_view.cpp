// Full drawing of the network view: the constraint grid with its connection lines, and the
// label clusters with their numbers and dashed outlines. Used on repaint requests only; the
// incremental redraw takes over while the network runs.
#include <cstdio>

#include "constraints/constraint.h"
#include "display/display_globals.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// Half ellipses closing a cluster's capsule, in 1/64 degree from the right end.
constexpr int OVER_THE_TOP = 180 * 64;
constexpr int UNDER_THE_BOTTOM = -180 * 64;

void draw_number(Display* display, unsigned long drawable, GC gc, const Point& at,
                 unsigned number) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
    XDrawString(display, drawable, gc, at.x, at.y, text, length);
}

void draw_cluster_outline(Display* display, unsigned long drawable, GC gc,
                          const ClusterOutline& o) {
    const unsigned w = o.arc_width > 0 ? static_cast<unsigned>(o.arc_width) : 0u;
    const unsigned h = o.arc_height > 0 ? static_cast<unsigned>(o.arc_height) : 0u;
    XSetLineAttributes(display, gc, 0, LineOnOffDash, CapButt, JoinMiter);
    XDrawLine(display, drawable, gc, o.left, o.top, o.left, o.bottom);
    XDrawLine(display, drawable, gc, o.right, o.top, o.right, o.bottom);
    XDrawArc(display, drawable, gc, o.left, o.upper_top, w, h, 0, OVER_THE_TOP);
    XDrawArc(display, drawable, gc, o.left, o.lower_top, w, h, 0, UNDER_THE_BOTTOM);
    XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);
}

} // namespace

void VORIX::draw_constraints(unsigned long window, Display* display, unsigned long drawable,
                             GC gc) {
    const CanvasSize size = read_canvas_size(display, window);
    const ConstraintGrid grid = network_grid(*this, size);
    const LabelArea labels = network_label_area(*this, size);
    if (grid.too_many) {
        draw_too_many_constraints(display, drawable, gc, size.width);
        return;
    }
    Islist_iter<Constraint> next(constraints);
    unsigned k = 0;
    for (Constraint* node = next(); node; node = next(), ++k) {
        const Box box = constraint_box(grid, k);
        if (node->state >= 2) {
            XSetForeground(display, gc, colors[RED]);
            fill_circle(display, drawable, gc, box);
            XSetForeground(display, gc, colors[BLACK]);
        }
        outline_circle(display, drawable, gc, box);
        XSetForeground(display, gc, colors[BLUE]);
        if (node->show_connections == 1)
            draw_connections(display, drawable, gc, *node, connection_start(grid, k), labels);
        XSetForeground(display, gc, colors[BLACK]);
    }
}

void VORIX::draw_variables(unsigned long window, Display* display, unsigned long drawable, GC gc) {
    const CanvasSize size = read_canvas_size(display, window);
    const LabelArea labels = network_label_area(*this, size);
    if (fonts[3]) XSetFont(display, gc, fonts[3]->fid);
    for (unsigned v = 0; v < num_variables; ++v) {
        const Variable& var = *variables[v];
        for (unsigned a = 0; a < var.domain_size; ++a) {
            const Box box = label_box(labels, v, a);
            if (var.on(a)) {
                XSetForeground(display, gc, colors[RED]);
                fill_circle(display, drawable, gc, box);
                XSetForeground(display, gc, colors[BLACK]);
            }
            outline_circle(display, drawable, gc, box);
            if (SHOW_NAMES)
                draw_number(display, drawable, gc, value_number_position(labels, v, a), a);
        }
        if (SHOW_NAMES) draw_number(display, drawable, gc, variable_number_position(labels, v), v);
        draw_cluster_outline(display, drawable, gc, cluster_outline(labels, v, var.domain_size));
    }
}

int VORIX::set_show_connections() {
    Islist_iter<Constraint> next(constraints);
    for (Constraint* node = next(); node; node = next())
        node->show_connections = 1;
    return 1;
}

int VORIX::unset_show_connections() {
    Islist_iter<Constraint> next(constraints);
    for (Constraint* node = next(); node; node = next())
        node->show_connections = 0;
    return 1;
}
