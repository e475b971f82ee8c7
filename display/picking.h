// Picking in the network view: what a press over a constraint node does with the node.
#pragma once
#include <X11/Xlib.h>

class VORIX;

// SELECT toggles the node's connection lines, ADJUST shows its line in the left footer, MENU
// explains it; the numbers are those of VORIX::find_constraint's mode.
enum class PickMode { Toggle = 0, Inspect = 1, Explain = 2 };

// The constraint node under (x, y) picked in that mode: 1 when a node was hit (or the view
// shows only "too many constraints"), 0 otherwise.
int pick_constraint(VORIX& network, unsigned long window, Display* display, unsigned long drawable,
                    GC gc, int x, int y, PickMode mode);
