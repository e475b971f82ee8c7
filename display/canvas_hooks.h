#pragma once
#include <X11/Xlib.h>

// What the network view needs from the window layer, as hooks that the window layer sets.
// Left null, the canvas size comes from the X server and picking results go nowhere.

// Size of the canvas's paint window; null: XGetGeometry on the window (window or pixmap).
extern void (*canvas_size_hook)(unsigned long window, int* width, int* height);

// Shows an inspection line in the main window's left footer.
extern void (*left_footer_hook)(const char* text);

// Puts an explanation into the explanation window and shows it.
extern void (*show_expl_message_hook)(char* text);

// Width and height of the paint window, through the hook or the X server (0 x 0 on failure).
void canvas_size(Display* display, unsigned long window, int* width, int* height);
