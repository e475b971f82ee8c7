#pragma once
#include <X11/Xlib.h>

#include "display/surface.h"

class VORIX;

// The whole picture of the constraint graph canvas, for its repaint callback: clears the
// window and, while a problem is loaded, draws the legend ("Variable" with a dot, "Relation"
// with a line) in the given pixel table (the graph canvas's, graph_colors) and then the graph.
// Leaves the foreground BLACK.
void paint_constraint_graph(VORIX& network, unsigned long window, Display* display,
                            unsigned long drawable, GC gc, const unsigned long* pixels);

// The same picture over whatever the drawable holds, without clearing it: for a pixmap, which
// cannot be cleared as a window is. Laid out for the whole of `window` (a pixmap's own size).
void draw_constraint_graph_picture(VORIX& network, unsigned long window, Display* display,
                                   unsigned long drawable, GC gc, const unsigned long* pixels);

// The same picture on a zoomed and scrolled view of the graph canvas, without clearing: the
// legend and the graph laid out on the virtual canvas, drawn where they can be seen.
void draw_constraint_graph_picture(VORIX& network, const Surface& surface,
                                   const unsigned long* pixels);

// The dots, numbers and lines of the graph on a surface (the network's draw_constraint_graph
// on a view); leaves the foreground BLACK.
void draw_graph(VORIX& network, const Surface& surface);
