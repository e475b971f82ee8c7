// The constraint graph: every variable a black dot on a circle, numbered, and a red line
// between every two variables that a constraint of the file connects. It depends only on
// the problem, so it is drawn on repaint and never per cycle.
#include "display/constraint_graph.h"

#include <cstdio>
#include <vector>

#include "display/graph_layout.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/vorix.h"

namespace {

constexpr int FULL_CIRCLE = 360 * 64;
constexpr unsigned DOT_SIDE = 10;
constexpr int DOT_CENTRE = 5;

} // namespace

void draw_graph(VORIX& network, const Surface& s) {
    const unsigned n = network.num_variables;
    const GraphCircle circle = graph_circle(s.view.width, s.view.height, n);
    std::vector<Point> dots(n);
    for (unsigned i = 0; i < n; ++i)
        dots[i] = graph_dot(circle, i);
    Display* display = s.display;
    for (unsigned i = 0; i < n; ++i) {
        const Point dot = dots[i];
        if (s.shows(Box{dot.x, dot.y, static_cast<int>(DOT_SIDE)})) {
            XSetForeground(display, s.gc, s.style.graph_colors[Colour::black]);
            XFillArc(display, s.drawable, s.gc, s.x(dot.x), s.y(dot.y), DOT_SIDE, DOT_SIDE, 0,
                     FULL_CIRCLE);
        }
        char number[16];
        const int length = std::snprintf(number, sizeof number, "%d", static_cast<int>(i));
        draw_text(s, graph_number_position(circle, i), number, length);
        // Every joined pair is drawn from both ends, in the same place.
        const Point from{dot.x + DOT_CENTRE, dot.y + DOT_CENTRE};
        const VariableGraph& graph = network.connections();
        for (const unsigned* next = graph.begin(i); next != graph.end(i); ++next) {
            const unsigned j = *next;
            const Point to{dots[j].x + DOT_CENTRE, dots[j].y + DOT_CENTRE};
            if (!s.shows(from, to)) continue;
            XSetForeground(display, s.gc, s.style.graph_colors[Colour::red]);
            XDrawLine(display, s.drawable, s.gc, s.x(from.x), s.y(from.y), s.x(to.x), s.y(to.y));
            XSetForeground(display, s.gc, s.style.graph_colors[Colour::black]);
        }
    }
}

void draw_constraint_graph_picture(VORIX& network, const Surface& s) {
    if (!network.loaded) return;
    Display* display = s.display;
    XSetForeground(display, s.gc, s.style.graph_colors[Colour::black]);
    draw_text(s, {40, 40}, "Variable", 8);
    draw_text(s, {40, 60}, "Relation", 8);
    if (s.shows(Box{100, 30, static_cast<int>(DOT_SIDE)}))
        XFillArc(display, s.drawable, s.gc, s.x(100), s.y(30), DOT_SIDE, DOT_SIDE, 0, FULL_CIRCLE);
    XSetForeground(display, s.gc, s.style.graph_colors[Colour::red]);
    if (s.shows(Point{100, 55}, Point{140, 55}))
        XDrawLine(display, s.drawable, s.gc, s.x(100), s.y(55), s.x(140), s.y(55));
    XSetForeground(display, s.gc, s.style.graph_colors[Colour::black]);
    draw_graph(network, s);
}

void paint_constraint_graph(VORIX& network, const Surface& s) {
    XClearWindow(s.display, s.drawable);
    draw_constraint_graph_picture(network, s);
}
