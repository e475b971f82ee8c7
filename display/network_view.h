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

// Whether the view shows the constraint nodes as cells (too many for circles), where no
// connection lines are drawn; and what the window says when Connections are asked for then.
bool shows_constraint_cells(const VORIX& network, const CanvasView& view);
extern const char* const connections_in_cells_hint;
