#pragma once
#include <X11/Xlib.h>

class VORIX;

// The whole picture of the constraint graph canvas, for its repaint callback: clears the
// window and, while a problem is loaded, draws the legend ("Variable" with a dot, "Relation"
// with a line) in the given pixel table (the graph canvas's, graph_colors) and then the graph.
// Leaves the foreground BLACK.
void paint_constraint_graph(VORIX& network, unsigned long window, Display* display,
                            unsigned long drawable, GC gc, const unsigned long* pixels);

// The same picture over whatever the drawable holds, without clearing it: for a pixmap, which
// cannot be cleared as a window is.
void draw_constraint_graph_picture(VORIX& network, unsigned long window, Display* display,
                                   unsigned long drawable, GC gc, const unsigned long* pixels);
