#pragma once
#include <X11/Xlib.h>

#include <functional>

// What the network view needs from the window layer, as hooks that the window layer sets.
// Left empty, the canvas size comes from the X server and picking results go nowhere.

// Size of the canvas's paint window; empty: the X server's size of the window (or pixmap).
extern std::function<void(unsigned long window, int* width, int* height)> canvas_size_hook;

// Shows an inspection line in the main window's left footer.
extern std::function<void(const char* text)> left_footer_hook;

// Puts an explanation into the explanation window and shows it.
extern std::function<void(const char* text)> show_expl_message_hook;

// Width and height of the paint window, through the hook or the X server (0 x 0 on failure).
void canvas_size(Display* display, unsigned long window, int* width, int* height);

// Width and height of a window or pixmap as the X server has them (0 x 0 on failure).
void server_window_size(Display* display, unsigned long window, int* width, int* height);
