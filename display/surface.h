#pragma once
#include <X11/Xlib.h>

#include "display/layout.h"
#include "display/view_style.h"
#include "display/viewport.h"

// Where a picture goes: a drawable and its GC, showing the visible part of a virtual canvas.
// The layout works in virtual coordinates; the Xlib calls get them moved by the scroll offset,
// and what lies wholly outside the visible part is not sent at all.
struct Surface {
    Display* display;
    unsigned long drawable;
    GC gc;
    CanvasView view;
    ViewStyle style{}; // palettes, fonts and names switch: the application's

    // A drawable showing a whole canvas of this size, nothing zoomed or scrolled.
    static Surface whole(Display* display, unsigned long drawable, GC gc, int width, int height,
                         const ViewStyle& style = {}) {
        return {display, drawable, gc, CanvasView::whole(width, height), style};
    }

    // Virtual coordinates to the drawable's.
    int x(int virtual_x) const { return virtual_x - view.left; }
    int y(int virtual_y) const { return virtual_y - view.top; }

    // Whether anything of a node's box, or of a line, can be seen.
    bool shows(const Box& box) const {
        return view.shows(box.left, box.top, box.left + box.side, box.top + box.side);
    }
    bool shows(const Point& from, const Point& to) const {
        return view.shows(from.x, from.y, to.x, to.y);
    }
    // Whether a short text with its baseline starting at `at` can be seen (a generous box:
    // the fonts of the view are 12 and 14 points).
    bool shows_text(const Point& at, int length) const {
        return view.shows(at.x, at.y - 20, at.x + 12 * length, at.y + 6);
    }
};
