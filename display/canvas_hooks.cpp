/*
 * Asks the X server for a drawable's geometry and passes on just its width and height.
 */
#include "display/canvas_hooks.h"

void server_window_size(Display* display, unsigned long window, int* width, int* height) {
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    if (!XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth)) w = h = 0;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
}
