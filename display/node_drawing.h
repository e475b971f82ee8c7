#pragma once
#include <X11/Xlib.h>

#include "display/layout.h"

class Constraint;

// The Xlib calls that the network view, its incremental redraw and picking share.

// Whole circle in the box (0 to 360 degrees), filled or outlined in the current foreground.
void fill_circle(Display* display, unsigned long drawable, GC gc, const Box& box);
void outline_circle(Display* display, unsigned long drawable, GC gc, const Box& box);

// One line from the node's start point to the top of each label it constrains, in the
// current foreground.
void draw_connections(Display* display, unsigned long drawable, GC gc, Constraint& node,
                      const Point& start, const LabelArea& labels);

// "Too many constraints" in the current font and foreground, for a canvas this wide.
void draw_too_many_constraints(Display* display, unsigned long drawable, GC gc, int width);
