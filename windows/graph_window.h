// SPDX-License-Identifier: MIT
// The window "VORIX:Constraint Graph" (graph_window.cpp): the constraint graph of the loaded
// problem, zoomed and scrolled like the network view. It owns its widgets, its colours and its
// view; it reads the application's network and draws in the application's view style, both
// handed to it when it is made.
#pragma once

#include <X11/Xlib.h>

#include "display/view_style.h"
#include "display/viewport.h"

class VORIX;

namespace tk {
class Canvas;
class ColorMap;
class Frame;
class ScrolledCanvas;
struct CanvasEvent;
} // namespace tk

class GraphWindow {
  public:
    // Builds the window, hidden, owned by `owner`; sets the graph's font and colours in `style`.
    GraphWindow(tk::Frame* owner, VORIX* const& app_network, ViewStyle& style);
    GraphWindow(const GraphWindow&) = delete;
    GraphWindow& operator=(const GraphWindow&) = delete;

    // Widgets and drawing resources; the application releases them with its other windows.
    tk::Frame* graphframe = nullptr;
    tk::ScrolledCanvas* graph_holder = nullptr; // holds `graphcanvas` and its bars
    tk::Canvas* graphcanvas = nullptr;
    tk::ColorMap* graphcms = nullptr;
    GC graphgc = nullptr;
    Viewport graph_view{16}; // zoom and scroll of the constraint graph

    void graph_repaint_proc(Display* display, Window xwin);
    // The current virtual size of the graph's canvas and the part the window shows.
    CanvasView graph_canvas_view();
    void graph_event_proc(const tk::CanvasEvent& event); // wheel and resize
    void scroll_graph_view(int left, int top);
    void repaint_graphcanvas();

  private:
    VORIX* const& network; // the application's network; null once Quit released it
    ViewStyle& view_style; // the application's drawing style
};
