#pragma once
#include "display/surface.h"

class VORIX;

// The network view on a surface that may show only part of a zoomed virtual canvas: the
// layout rules applied to the virtual size, each element drawn only where it can be seen. The
// network's own drawing operations are these on a surface that shows the whole paint window.

// Full drawing (on repaint): the constraint grid with its connection lines, then the label
// clusters with their numbers and dashed outlines.
void draw_constraint_nodes(VORIX& network, const Surface& surface);
void draw_label_nodes(VORIX& network, const Surface& surface);

// The redraw after a cycle, over the picture of the last one.
void draw_changed_constraint_nodes(VORIX& network, const Surface& surface);
void draw_changed_label_nodes(VORIX& network, const Surface& surface);
