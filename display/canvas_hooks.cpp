#include "display/canvas_hooks.h"

void (*canvas_size_hook)(unsigned long window, int* width, int* height) = nullptr;
void (*left_footer_hook)(const char* text) = nullptr;
void (*show_expl_message_hook)(char* text) = nullptr;

void canvas_size(Display* display, unsigned long window, int* width, int* height) {
    if (canvas_size_hook) {
        canvas_size_hook(window, width, height);
        return;
    }
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    if (!XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth)) w = h = 0;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
}
