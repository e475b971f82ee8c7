/*
 * Thin Xlib drawing helpers for circles, connection lines and text, plus the choice of a label's
 * outline colour. They take layout positions in virtual coordinates and convert them through the
 * surface just before each call. Lines and text are first tested against the visible part, while
 * the circle functions send whatever box they are given.
 */
#include "display/node_drawing.h"

#include "constraints/constraint.h"
#include "display/view_style.h"
#include "engine/vorix.h"

namespace {

constexpr int FULL_CIRCLE = 360 * 64; // Xlib angles are in 1/64 degree

// Xlib takes unsigned sizes, so a negative side would turn into a huge one; it becomes 0 instead.
unsigned arc_size(int side) {
    return side > 0 ? static_cast<unsigned>(side) : 0u;
}

} // namespace

void fill_circle(const Surface& s, const Box& box) {
    XFillArc(s.display, s.drawable, s.gc, s.x(box.left), s.y(box.top), arc_size(box.side),
             arc_size(box.side), 0, FULL_CIRCLE);
}

void outline_circle(const Surface& s, const Box& box) {
    XDrawArc(s.display, s.drawable, s.gc, s.x(box.left), s.y(box.top), arc_size(box.side),
             arc_size(box.side), 0, FULL_CIRCLE);
}

unsigned long label_outline_pixel(const VORIX& network, const ViewStyle& style, unsigned v,
                                  unsigned a) {
    // pruned_base[v] is where variable v's flags start in pruned_labels: with base 6, value 2
    // reads entry 8.
    const bool pruned = !network.pruned_labels.empty() && v < network.pruned_base.size() &&
                        network.pruned_labels[network.pruned_base[v] + a];
    if (pruned && style.has_pruned_pixel && !style.colors.monochrome) return style.pruned_pixel;
    return style.colors[Colour::black];
}

void draw_connections(const Surface& s, Constraint& node, const Point& start,
                      const LabelArea& labels) {
    for (unsigned v = node.get_first_var(); v != END_MARK; v = node.get_next_var()) {
        for (unsigned a = node.get_first_val(v); a != END_MARK; a = node.get_next_val(v)) {
            const Point end = connection_end(labels, v, a);
            // The test uses the rectangle spanned by both ends, so a slanting line that only
            // passes near the visible part is still sent.
            if (s.shows(start, end))
                XDrawLine(s.display, s.drawable, s.gc, s.x(start.x), s.y(start.y), s.x(end.x),
                          s.y(end.y));
        }
    }
}

void draw_text(const Surface& s, const Point& at, const char* text, int length) {
    if (s.shows_text(at, length))
        XDrawString(s.display, s.drawable, s.gc, s.x(at.x), s.y(at.y), text, length);
}

void draw_too_many_constraints(const Surface& s) {
    static const char message[] = "Too many constraints";
    // Computed from the visible width, at.x is already a drawable coordinate; only y still needs
    // the scroll offset taken off.
    const Point at = too_many_position(s.view.visible_width);
    XDrawString(s.display, s.drawable, s.gc, at.x, s.y(at.y), message, sizeof message - 1);
}
