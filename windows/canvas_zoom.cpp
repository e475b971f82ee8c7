/*
 * Turns wheel events into zooming or scrolling of a Viewport, which holds the state: sync_area
 * carries the holder's size into it and show_bars carries its view back to the scroll bars.
 */
#include "windows/canvas_zoom.h"

#include "toolkit/canvas.h"
#include "toolkit/scrolled_canvas.h"

namespace {
const int wheel_step = 40; // pixels scrolled per notch: one label pitch
}

bool zoom_keeping_point(Viewport& viewport, int steps, int x, int y, const PictureMap& map) {
    const CanvasView before = viewport.view();
    if (!viewport.zoom_about(steps, x, y)) return false;
    if (!map) return true;
    const CanvasView after = viewport.view();
    // x 100 with left 50 is picture point 150; if the map carries it to 300, scrolling to 200
    // keeps it under x 100.
    const PicturePoint moved = map({before.left + x, before.top + y}, before, after);
    viewport.scroll_to(moved.x - x, moved.y - y);
    return true;
}

bool wheel_moves_view(Viewport& viewport, const tk::CanvasEvent& wheel, const PictureMap& map) {
    // The sign is turned: wheel_dy -1, which scrolls up, zooms in one level.
    if (wheel.ctrl) return zoom_keeping_point(viewport, -wheel.wheel_dy, wheel.x, wheel.y, map);
    if (wheel.shift) return viewport.scroll_by(wheel_step * wheel.wheel_dy, 0);
    return viewport.scroll_by(wheel_step * wheel.wheel_dx, wheel_step * wheel.wheel_dy);
}

CanvasView sync_area(Viewport& viewport, const tk::ScrolledCanvas& holder) {
    viewport.set_area(holder.area_width(), holder.area_height());
    return viewport.view();
}

void show_bars(tk::ScrolledCanvas& holder, const Viewport& viewport) {
    const CanvasView view = viewport.view();
    if (viewport.bars_shown())
        holder.show_bars(view.width, view.height, view.left, view.top);
    else
        holder.hide_bars();
}
