/*
 * Collects the inputs for the layout functions: a canvas size from the X server or from a view,
 * and the network's counts. Drawing and picking agree on positions when both pass the same view
 * through virtual_size and then into the grid and label area functions.
 */
#include "display/view_layout.h"

#include <cmath>

#include "display/canvas_hooks.h"
#include "engine/variable.h"
#include "engine/vorix.h"

CanvasSize read_canvas_size(Display* display, unsigned long window) {
    CanvasSize size{0, 0};
    server_window_size(display, window, &size.width, &size.height);
    return size;
}

CanvasView read_canvas_view(Display* display, unsigned long window) {
    const CanvasSize size = read_canvas_size(display, window);
    return CanvasView::whole(size.width, size.height);
}

CanvasSize virtual_size(const CanvasView& view) {
    if (!(view.zoom > 1.0)) return {view.width, view.height, 1.0};
    // Divides the zoom back out, since the layout applies it again through magnify: 1200 x 900 at
    // zoom 1.5 gives 800 x 600 with magnify 1.5.
    return {static_cast<int>(std::lround(view.width / view.zoom)),
            static_cast<int>(std::lround(view.height / view.zoom)), view.zoom};
}

ConstraintGrid network_grid(const VORIX& network, const CanvasSize& size) {
    const ConstraintGrid grid =
        layout_constraint_grid(size.width, network.num_constraints, size.magnify);
    return grid;
}

LabelArea network_label_area(const VORIX& network, const CanvasSize& size) {
    // Only variable 0's domain sets the vertical scale; with no variable there is nothing to
    // draw and any scale will do.
    const unsigned d0 = network.num_variables > 0 ? network.variables[0]->domain_size : 0;
    const LabelArea area =
        layout_label_area(size.width, size.height, network.num_variables, d0, size.magnify);
    return area;
}
