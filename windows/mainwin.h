#pragma once
#include <X11/Xlib.h>

namespace tk {
class Frame;
class Panel;
class MenuButton;
class Choice;
class CheckBoxes;
class Canvas;
class ColorMap;
struct CanvasEvent;
}

// The main window "VORIX V1.0": menus, model choice, Show/Hide and Record options above the
// canvas that shows the title screen or the network.

// Windows and items
extern tk::Frame* frame;              // the main window; owner of most other windows
extern tk::Panel* panel;              // its control panel
extern tk::MenuButton* file;          // the File menu
extern tk::MenuButton* help;          // the Help menu
extern tk::Choice* pitemmodel;        // "Model": Stable, Sideways, Evolutionary
extern tk::CheckBoxes* pitemshow;     // "Show/Hide": boxes 0 to 4
extern tk::CheckBoxes* pitemrecord;   // "Record": one box
extern tk::Canvas* canvas;            // the network view
extern tk::ColorMap* cms;             // the canvas's colours
extern GC maingc;                     // graphics context of all drawing in canvas

// Option flags mirroring the Show/Hide boxes (SHOW_NAMES is with the display resources)
extern int SHOW_CONTROL_BAR;
extern int SHOW_PROGRESS;
extern int SHOW_GRAPH;
extern int SHOW_CONNECTIONS;

void createMainWindow();
void quit();
void reset_show_pitem();

// Canvas drawing
void repaint_proc(tk::Canvas* c, Window paint_window, Display* display, Window xwin);
void update_proc(tk::Canvas* c, Window paint_window, Display* display, Window xwin);
void repaint_canvas();   // full repaint now
void update_canvas();    // incremental redraw after a cycle
void display_title(Window paint_window, Display* display, Window xwin);
void event_proc(const tk::CanvasEvent& event);  // mouse presses, releases and resizes

// Handlers
void menu_notify_proc(const char* entry);
void model_selected(int value);
void option_selected();
void record_selected();

// Notices of the main window: "could not open %s" with an optional second line of detail.
void show_error_notice(const char* first_line, const char* second_line = nullptr);
