#include "toolkit/display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>

namespace tk {

bool display_available() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

Display* open_display() {
    fl_open_display();
    return fl_display;
}

int screen_depth() {
    return DefaultDepth(open_display(), fl_screen);
}

} // namespace tk
