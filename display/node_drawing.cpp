#include "display/node_drawing.h"

#include "constraints/constraint.h"

namespace {

constexpr int FULL_CIRCLE = 360 * 64; // Xlib angles are in 1/64 degree

unsigned arc_size(int side) {
    return side > 0 ? static_cast<unsigned>(side) : 0u;
}

} // namespace

void fill_circle(Display* display, unsigned long drawable, GC gc, const Box& box) {
    XFillArc(display, drawable, gc, box.left, box.top, arc_size(box.side), arc_size(box.side), 0,
             FULL_CIRCLE);
}

void outline_circle(Display* display, unsigned long drawable, GC gc, const Box& box) {
    XDrawArc(display, drawable, gc, box.left, box.top, arc_size(box.side), arc_size(box.side), 0,
             FULL_CIRCLE);
}

void draw_connections(Display* display, unsigned long drawable, GC gc, Constraint& node,
                      const Point& start, const LabelArea& labels) {
    for (unsigned v = node.get_first_var(); v != END_MARK; v = node.get_next_var()) {
        for (unsigned a = node.get_first_val(v); a != END_MARK; a = node.get_next_val(v)) {
            const Point end = connection_end(labels, v, a);
            XDrawLine(display, drawable, gc, start.x, start.y, end.x, end.y);
        }
    }
}

void draw_too_many_constraints(Display* display, unsigned long drawable, GC gc, int width) {
    static const char message[] = "Too many constraints";
    const Point at = too_many_position(width);
    XDrawString(display, drawable, gc, at.x, at.y, message, sizeof message - 1);
}
