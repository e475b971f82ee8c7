// The X display that every window and canvas shares.
#pragma once

#include <X11/Xlib.h>

namespace tk {

// True when DISPLAY names a display; without one, opening it would end the process.
bool display_available();

// Opens the display once (later calls do nothing) and returns it.
Display* open_display();

// Depth of the default screen; a depth below 2 means monochrome (the caller's rule).
int screen_depth();

} // namespace tk
