#include "toolkit/display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>

namespace tk {

bool display_available() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

bool display_or_explain(const char* program, const char* instead) {
    const char* why = "DISPLAY is not set";
    if (display_available()) {
        if (Display* probe = XOpenDisplay(nullptr)) {
            XCloseDisplay(probe);
            return true;
        }
        why = "the display DISPLAY names cannot be opened";
    }
    std::fprintf(stderr,
                 "%s: no X display (%s): %s is a desktop program and needs one; start it in a "
                 "desktop session, or set DISPLAY (ssh -X, Xvfb).\n%s\n",
                 program, why, program, instead);
    return false;
}

Display* open_display() {
    fl_open_display();
    return fl_display;
}

int screen_depth() {
    return DefaultDepth(open_display(), fl_screen);
}

} // namespace tk
