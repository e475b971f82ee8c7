#pragma once
#include <X11/Xlib.h>

namespace tk {
class Frame;
class Canvas;
class ColorMap;
}

// The constraint graph window "VORIX:Constraint Graph" (hidden at start).

extern tk::Frame* graphframe;
extern tk::Canvas* graphcanvas;
extern tk::ColorMap* graphcms;
extern GC graphgc;

void createGraphWindow();
void graph_repaint_proc(tk::Canvas* c, Window paint_window, Display* display, Window xwin);
void repaint_graphcanvas();
