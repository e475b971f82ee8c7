#pragma once
#include <X11/Xlib.h>

#include "display/layout.h"
#include "display/surface.h"

class Constraint;
class VORIX;
struct ViewStyle;

// The Xlib calls that the network view, its incremental redraw and picking share. Boxes and
// points are virtual; the surface moves them by its scroll offset.

// Whole circle in the box (0 to 360 degrees), filled or outlined in the current foreground.
void fill_circle(const Surface& surface, const Box& box);
void outline_circle(const Surface& surface, const Box& box);

// The pixel a label's circle is outlined with: greyed when pruning removed the label (no
// cycle can switch it on), else black.
unsigned long label_outline_pixel(const VORIX& network, const ViewStyle& style, unsigned variable,
                                  unsigned value);

// One line from the node's start point to the top of each label it constrains, in the
// current foreground; lines that miss the visible part are left out.
void draw_connections(const Surface& surface, Constraint& node, const Point& start,
                      const LabelArea& labels);

// Text with its baseline starting at the point, unless it cannot be seen.
void draw_text(const Surface& surface, const Point& at, const char* text, int length);

// "Too many constraints" in the current font and foreground, at the middle of the visible
// part's width (of the whole canvas when nothing is scrolled).
void draw_too_many_constraints(const Surface& surface);
