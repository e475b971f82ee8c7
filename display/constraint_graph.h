#pragma once
#include <X11/Xlib.h>

#include "display/surface.h"

class VORIX;

// The whole picture of the constraint graph canvas: clears the drawable and, while a problem
// is loaded, draws the legend ("Variable" with a dot, "Relation" with a line) in the given
// surface style's graph palette and then the graph. Leaves the foreground black.
void paint_constraint_graph(VORIX& network, const Surface& surface);

// The same picture without clearing (a pixmap cannot be cleared as a window is), on a view
// that may be zoomed and scrolled: the legend and the graph laid out on the virtual canvas,
// drawn where they can be seen.
void draw_constraint_graph_picture(VORIX& network, const Surface& surface);

// The dots, numbers and lines of the graph on a surface (the network's draw_constraint_graph
// on a view); leaves the foreground black.
void draw_graph(VORIX& network, const Surface& surface);
