// Zoom and scroll for a scrolled canvas: what the mouse wheel does to a viewport, and the
// scroll bars kept in step with it. Shared by the network view and the constraint graph.
#pragma once

#include "display/viewport.h"

namespace tk {
class ScrolledCanvas;
struct CanvasEvent;
} // namespace tk

// The wheel with Ctrl zooms about the pointer; without it, it scrolls (down and up, or left
// and right with Shift or a sideways wheel). True when the view changed.
bool wheel_moves_view(Viewport& viewport, const tk::CanvasEvent& wheel);

// The viewport takes the holder's present size as its area; returns the view it then shows.
CanvasView sync_area(Viewport& viewport, const tk::ScrolledCanvas& holder);

// Shows or hides the holder's scroll bars and sets them to the viewport's position.
void show_bars(tk::ScrolledCanvas& holder, const Viewport& viewport);
