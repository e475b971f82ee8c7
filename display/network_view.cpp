// Full drawing of the network view: the constraint grid with its connection lines, and the
// label clusters with their numbers and dashed outlines. Used on repaint requests only; the
// incremental redraw takes over while the network runs.
#include <cstdio>

#include "constraints/constraint.h"
#include "display/block_drawing.h"
#include "display/network_view.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// Half ellipses closing a cluster's capsule, in 1/64 degree from the right end.
constexpr int OVER_THE_TOP = 180 * 64;
// X measures arcs counterclockwise, so the negative extent sweeps from the right end through the
// bottom.
constexpr int UNDER_THE_BOTTOM = -180 * 64;

// Sixteen bytes hold any 32-bit int with its sign and terminator.
void draw_number(const Surface& s, const Point& at, unsigned number) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
    draw_text(s, at, text, length);
}

// The half ellipses reach beyond the straight sides, so the test spans both. At full scale a
// domain of 3 has sides from y 210 to 300, but the capsule runs from 190 to 320.
bool shows_outline(const Surface& s, const ClusterOutline& o) {
    return s.view.shows(o.left, o.upper_top, o.right, o.lower_top + o.arc_height);
}

// Each of the four pieces goes only where it can be seen.
void draw_cluster_outline(const Surface& s, const ClusterOutline& o) {
    // On a canvas narrower than 80 the horizontal zoom can be negative; without the clamp a
    // negative size would turn into a huge unsigned one.
    const unsigned w = o.arc_width > 0 ? static_cast<unsigned>(o.arc_width) : 0u;
    const unsigned h = o.arc_height > 0 ? static_cast<unsigned>(o.arc_height) : 0u;
    Display* display = s.display;
    const CanvasView& v = s.view;
    XSetLineAttributes(display, s.gc, 0, LineOnOffDash, CapButt, JoinMiter);
    for (const int x : {o.left, o.right})
        if (v.shows(x, o.top, x, o.bottom))
            XDrawLine(display, s.drawable, s.gc, s.x(x), s.y(o.top), s.x(x), s.y(o.bottom));
    if (v.shows(o.left, o.upper_top, o.left + o.arc_width, o.upper_top + o.arc_height))
        XDrawArc(display, s.drawable, s.gc, s.x(o.left), s.y(o.upper_top), w, h, 0, OVER_THE_TOP);
    if (v.shows(o.left, o.lower_top, o.left + o.arc_width, o.lower_top + o.arc_height))
        XDrawArc(display, s.drawable, s.gc, s.x(o.left), s.y(o.lower_top), w, h, 0,
                 UNDER_THE_BOTTOM);
    // Back to solid lines, because the same GC goes on to draw circles and connections.
    XSetLineAttributes(display, s.gc, 0, LineSolid, CapButt, JoinMiter);
}

} // namespace

// Expects a black foreground on entry: a node that is not violated is outlined without setting the
// colour first. Each pass through the loop leaves it black again for the next node.
void draw_constraint_nodes(VORIX& network, const Surface& s) {
    const CanvasSize size = virtual_size(s.view);
    const ConstraintGrid grid = network_grid(network, size);
    const LabelArea labels = network_label_area(network, size);
    if (grid.too_many) {
        const ConstraintBlocks blocks =
            layout_constraint_blocks(grid, size.width, network.num_constraints);
        if (blocks.shown)
            draw_constraint_blocks(network, s, blocks);
        else
            draw_too_many_constraints(s);
        return;
    }
    Islist_iter<Constraint> next(network.constraints);
    unsigned k = 0;
    // The grid place follows from the list position, so k advances for skipped nodes too.
    for (Constraint* node = next(); node; node = next(), ++k) {
        const Box box = constraint_box(grid, k);
        const bool lines = node->show_connections == 1;
        // A node out of sight may still have lines that cross the visible part.
        if (s.shows(box)) {
            // State 2 and up counts as violated. The fill goes first so that the black outline
            // stays visible on top of it.
            if (node->state() >= 2) {
                XSetForeground(s.display, s.gc, s.style.colors[Colour::red]);
                fill_circle(s, box);
                XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
            }
            outline_circle(s, box);
        } else if (!lines) {
            continue;
        }
        XSetForeground(s.display, s.gc, s.style.colors[Colour::blue]);
        if (lines) draw_connections(s, *node, connection_start(grid, k), labels);
        XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
    }
}

// Like the constraint nodes, this relies on a black foreground on entry, for numbers and cluster
// outlines as well as circles.
void draw_label_nodes(VORIX& network, const Surface& s) {
    const LabelArea labels = network_label_area(network, virtual_size(s.view));
    // Without a loaded font the GC keeps the one it has.
    if (XFontStruct* font = s.style.fonts[3]) XSetFont(s.display, s.gc, font->fid);
    const LabelCells cells =
        layout_label_cells(labels, virtual_size(s.view).width, network.num_variables);
    // When cells are shown they replace the circles, numbers and outlines altogether.
    if (cells.shown) {
        draw_label_cells(network, s, cells);
        return;
    }
    for (unsigned v = 0; v < network.num_variables; ++v) {
        const Variable& var = *network.variables[v];
        for (unsigned a = 0; a < var.domain_size; ++a) {
            const Box box = label_box(labels, v, a);
            if (s.shows(box)) {
                if (var.on(a)) {
                    XSetForeground(s.display, s.gc, s.style.colors[Colour::red]);
                    fill_circle(s, box);
                    XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
                }
                const unsigned long outline = label_outline_pixel(network, s.style, v, a);
                if (outline != s.style.colors[Colour::black]) {
                    // a pruned label: greyed, the rest of the view in black again
                    XSetForeground(s.display, s.gc, outline);
                    outline_circle(s, box);
                    XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
                } else {
                    outline_circle(s, box);
                }
            }
            // Outside the visibility test of the circle, since the number sits above it and may be
            // in sight when the circle is not.
            if (s.style.show_names) draw_number(s, value_number_position(labels, v, a), a);
        }
        if (s.style.show_names) draw_number(s, variable_number_position(labels, v), v);
        // Each capsule is as long as its own variable's domain, although the vertical zoom comes
        // from variable 0 alone.
        const ClusterOutline outline = cluster_outline(labels, v, var.domain_size);
        if (shows_outline(s, outline)) draw_cluster_outline(s, outline);
    }
}

const char* const connections_in_cells_hint =
    "Connections: too many constraint nodes to draw lines; the cells show only how many are "
    "violated";

// Repeats the layout and the choice made in draw_constraint_nodes, so the answer agrees with what
// is painted there; the two must change together. It is false both when the circles are drawn and
// when only the "too many" message is.
bool shows_constraint_cells(const VORIX& network, const CanvasView& view) {
    if (!network.loaded) return false;
    const CanvasSize size = virtual_size(view);
    const ConstraintGrid grid = network_grid(network, size);
    return grid.too_many &&
           layout_constraint_blocks(grid, size.width, network.num_constraints).shown;
}
