/*
 * Shares one set of global widget pointers, a colour table, a graphics context and a five-point
 * buffer among the routines that create, clear, draw and refresh the energy chart, so the window's
 * state exists once for the program.
 */
#pragma once
#include <X11/Xlib.h>

namespace tk {
class Frame;
class Panel;
class TextField;
class Canvas;
class ColorMap;
}

// The progress window "VORIX:Progress Window": four read-outs and the energy chart.

extern tk::Frame* xychartframe;
extern tk::Panel* xychartpanel;
extern tk::TextField* pitemcycle;
extern tk::TextField* pitemenergy;
extern tk::TextField* pitemweights;
extern tk::TextField* pitemconstraints;
extern tk::Canvas* xychartcanvas;
extern tk::ColorMap* xycms;
extern unsigned long xycolors[8];
extern GC xygc;
extern XPoint points[5];

void createXYChartWindow();
void clear_xy_panel();
void print_progress();
void ChartXY(Window paint_window, Display* display, Window xwin, GC gc, const char* xlabel,
             const char* ylabel);
void repaint_xycanvas();
void update_xycanvas();
