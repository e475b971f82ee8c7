#include "display/canvas_hooks.h"

std::function<void(unsigned long window, int* width, int* height)> canvas_size_hook;
std::function<void(const char* text)> left_footer_hook;
std::function<void(const char* text)> show_expl_message_hook;

void canvas_size(Display* display, unsigned long window, int* width, int* height) {
    if (canvas_size_hook)
        canvas_size_hook(window, width, height);
    else
        server_window_size(display, window, width, height);
}

void server_window_size(Display* display, unsigned long window, int* width, int* height) {
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    if (!XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth)) w = h = 0;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
}
