// Picking in the network view: what a press over a constraint node does with the node.
#pragma once
#include <X11/Xlib.h>

#include <string>

#include "display/canvas_hooks.h"
#include "display/surface.h"

class VORIX;
class Constraint;
class Variable;
struct ConstraintBlocks;
struct LabelCells;

// SELECT toggles the node's connection lines, ADJUST shows its line in the left footer, MENU
// explains it.
enum class PickMode { Toggle = 0, Inspect = 1, Explain = 2 };

// The constraint node under (x, y) picked in that mode: 1 when a node was hit (or the view
// shows only "too many constraints"), 0 otherwise. (x, y) is a point of the surface's drawable
// (the paint window), looked up on the virtual canvas of a zoomed and scrolled view; the
// message goes to the visible part. Lines and explanations go to the reporter.
int pick_constraint(VORIX& network, const Surface& surface, int x, int y, PickMode mode,
                    PickReporter& reporter);

// The label under (x, y) of the view's paint window: its inspection line goes to the
// reporter's footer. 1 when a label was hit, 0 otherwise.
int pick_label(VORIX& network, const CanvasView& view, int x, int y, PickReporter& reporter);

// Whether a press at y of the paint window is in the constraint area (the band above the
// label area's top at 170 of the virtual canvas).
bool in_constraint_area(const CanvasView& view, int y);

// The node's explanation: in the model's names when the reporter has them, else the node's
// own sentence by numbers.
std::string explanation_of(Constraint& node, const PickReporter& reporter);

// What a pick does with the constraint node found, by mode: 1.
int act_on_constraint(Constraint& node, PickMode mode, PickReporter& reporter);

// The inspection line of label (v, a) to the reporter's footer.
void report_label(const Variable& var, unsigned v, unsigned a, PickReporter& reporter);

// Picking in the block view, at (x, y) of the virtual canvas. A cell of several nodes is
// reported, never one of its nodes: SELECT and ADJUST put how many of them are violated in
// the footer, MENU explains the violated ones. A cell of one node or label is picked as the
// node or label itself. 1 when a cell was hit, 0 otherwise; SELECT on a cell of several nodes
// changes nothing and answers 0 (nothing to repaint).
int pick_constraint_block(VORIX& network, const ConstraintBlocks& blocks, int x, int y,
                          PickMode mode, PickReporter& reporter);
int pick_label_cell(VORIX& network, const LabelCells& cells, int x, int y, PickReporter& reporter);
