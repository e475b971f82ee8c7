#include "windows/canvas_zoom.h"

#include "toolkit/canvas.h"
#include "toolkit/scrolled_canvas.h"

namespace {
const int wheel_step = 40; // pixels scrolled per notch: one label pitch
}

bool wheel_moves_view(Viewport& viewport, const tk::CanvasEvent& wheel) {
    if (wheel.ctrl) return viewport.zoom_about(-wheel.wheel_dy, wheel.x, wheel.y);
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
