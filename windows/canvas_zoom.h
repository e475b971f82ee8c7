// Zoom and scroll for a scrolled canvas: what the mouse wheel does to a viewport, and the
// scroll bars kept in step with it. Shared by the network view and the constraint graph.
#pragma once

#include <functional>

#include "display/viewport.h"

namespace tk {
class ScrolledCanvas;
struct CanvasEvent;
} // namespace tk

// Where the picture's point at (x, y) of a virtual canvas `from` lies in the picture laid out
// for the virtual canvas `to` (sizes as CanvasView width and height). A picture that only
// scales returns the point scaled; one with fixed margins and bands says so here.
struct PicturePoint {
    int x;
    int y;
};
using PictureMap =
    std::function<PicturePoint(PicturePoint at, const CanvasView& from, const CanvasView& to)>;

// The wheel with Ctrl zooms about the pointer, keeping the picture's point under it in place
// (as `map` carries it; without a map, the point scaled); without Ctrl it scrolls (down and
// up, or left and right with Shift or a sideways wheel). True when the view changed.
bool wheel_moves_view(Viewport& viewport, const tk::CanvasEvent& wheel, const PictureMap& map = {});

// `steps` levels in (positive) or out, keeping the picture's point under (x, y) of the window
// where it is, as far as the scroll range allows.
bool zoom_keeping_point(Viewport& viewport, int steps, int x, int y, const PictureMap& map);

// The viewport takes the holder's present size as its area; returns the view it then shows.
CanvasView sync_area(Viewport& viewport, const tk::ScrolledCanvas& holder);

// Shows or hides the holder's scroll bars and sets them to the viewport's position.
void show_bars(tk::ScrolledCanvas& holder, const Viewport& viewport);
