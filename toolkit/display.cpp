#include "toolkit/display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tk {

bool display_available() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

bool display_or_explain(const char* program, const char* instead) {
    std::string why = "DISPLAY is not set";
    if (display_available()) {
        if (fl_display) return true;
        // The connection is kept for the toolkit: closing it would make a server without
        // other clients (Xvfb) reset, and the toolkit's own connection could then fail.
        if (Display* display = XOpenDisplay(nullptr)) {
            fl_open_display(display);
            return true;
        }
        why = std::string("the display ") + std::getenv("DISPLAY") + " cannot be opened";
    }
    std::fprintf(stderr,
                 "%s: no X display (%s): %s is a desktop program and needs one; start it in a "
                 "desktop session, or set DISPLAY (ssh -X, Xvfb).\n%s\n",
                 program, why.c_str(), program, instead);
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
