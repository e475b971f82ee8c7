#pragma once
#include <X11/Xlib.h>

#include "display/layout.h"
#include "display/viewport.h"

class VORIX;

// The layout of one drawing or picking call: the canvas size read now, the network's counts,
// and the scale factors written to the Zoom globals as every such call must.

struct CanvasSize {
    int width;
    int height;
};

CanvasSize read_canvas_size(Display* display, unsigned long window);

// The whole paint window as a view: its size read now, nothing zoomed or scrolled.
CanvasView read_canvas_view(Display* display, unsigned long window);

// Constraint grid of the network's nodes; sets ZoomCX and ZoomCY.
ConstraintGrid network_grid(const VORIX& network, const CanvasSize& size);

// Label area of the network's variables; sets ZoomVX and ZoomVY.
LabelArea network_label_area(const VORIX& network, const CanvasSize& size);

// The size the layout is made for: the virtual canvas of the view.
inline CanvasSize virtual_size(const CanvasView& view) {
    return {view.width, view.height};
}
