#pragma once
#include <X11/Xlib.h>

#include "display/layout.h"
#include "display/viewport.h"

class VORIX;

// The layout of one drawing or picking call: the canvas size read now and the network's
// counts. The scale factors are in what the layout returns.

// The canvas the layout is made for, unzoomed, and the zoom that enlarges the picture.
struct CanvasSize {
    int width;
    int height;
    double magnify = 1.0;
};

// The size the X server has for a window or pixmap.
CanvasSize read_canvas_size(Display* display, unsigned long window);

// The whole window or pixmap as a view: its size read from the server now, nothing zoomed or
// scrolled.
CanvasView read_canvas_view(Display* display, unsigned long window);

// Constraint grid of the network's nodes.
ConstraintGrid network_grid(const VORIX& network, const CanvasSize& size);

// Label area of the network's variables.
LabelArea network_label_area(const VORIX& network, const CanvasSize& size);

// The size the layout is made for: the virtual canvas of the view at zoom 1, magnified by the
// view's zoom.
CanvasSize virtual_size(const CanvasView& view);
