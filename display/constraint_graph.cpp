// The constraint graph: every variable a black dot on a circle, numbered, and a red line
// between every two variables that a constraint of the file connects. It depends only on
// the problem, so it is drawn on repaint and never per cycle.
#include "display/constraint_graph.h"

#include <cstdio>

#include "display/display_globals.h"
#include "display/graph_layout.h"
#include "display/view_layout.h"
#include "engine/vorix.h"

namespace {

constexpr int FULL_CIRCLE = 360 * 64;
constexpr unsigned DOT_SIDE = 10;
constexpr int DOT_CENTRE = 5;

} // namespace

void VORIX::draw_constraint_graph(unsigned long window, Display* display, unsigned long drawable,
                                  GC gc) {
    const CanvasSize size = read_canvas_size(display, window);
    const unsigned n = num_variables;
    const GraphCircle circle = graph_circle(size.width, size.height, n);
    for (unsigned i = 0; i < n; ++i) {
        const Point dot = graph_dot(circle, i);
        XSetForeground(display, gc, graph_colors[BLACK]);
        XFillArc(display, drawable, gc, dot.x, dot.y, DOT_SIDE, DOT_SIDE, 0, FULL_CIRCLE);
        char number[16];
        const int length = std::snprintf(number, sizeof number, "%d", static_cast<int>(i));
        const Point at = graph_number_position(circle, i);
        XDrawString(display, drawable, gc, at.x, at.y, number, length);
        // Every joined pair is drawn from both ends, in the same place; only a cell of exactly
        // 1 means joined.
        for (unsigned j = 0; j < n; ++j) {
            if (connected[i][j] != 1) continue;
            XSetForeground(display, gc, graph_colors[RED]);
            const Point other = graph_dot(circle, j);
            XDrawLine(display, drawable, gc, dot.x + DOT_CENTRE, dot.y + DOT_CENTRE,
                      other.x + DOT_CENTRE, other.y + DOT_CENTRE);
            XSetForeground(display, gc, graph_colors[BLACK]);
        }
    }
}

void paint_constraint_graph(VORIX& network, unsigned long window, Display* display,
                            unsigned long drawable, GC gc, const unsigned long* pixels) {
    XClearWindow(display, drawable);
    draw_constraint_graph_picture(network, window, display, drawable, gc, pixels);
}

void draw_constraint_graph_picture(VORIX& network, unsigned long window, Display* display,
                                   unsigned long drawable, GC gc, const unsigned long* pixels) {
    if (!network.loaded) return;
    XSetForeground(display, gc, pixels[BLACK]);
    XDrawString(display, drawable, gc, 40, 40, "Variable", 8);
    XDrawString(display, drawable, gc, 40, 60, "Relation", 8);
    XFillArc(display, drawable, gc, 100, 30, DOT_SIDE, DOT_SIDE, 0, FULL_CIRCLE);
    XSetForeground(display, gc, pixels[RED]);
    XDrawLine(display, drawable, gc, 100, 55, 140, 55);
    XSetForeground(display, gc, pixels[BLACK]);
    network.draw_constraint_graph(window, display, drawable, gc);
}
