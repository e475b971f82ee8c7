// The X display that every window and canvas shares.
#pragma once

#include <X11/Xlib.h>

namespace tk {

// True when DISPLAY names a display; without one, opening it would end the process.
bool display_available();

// True when the X display can be opened. Otherwise says on standard error that `program`
// is a desktop program, why it has no display and what to run instead (`instead`, a line of
// its own), and returns false: without this check the toolkit ends the process with a bare
// "Can't open display".
bool display_or_explain(const char* program, const char* instead);

// Opens the display once (later calls do nothing) and returns it.
Display* open_display();

// Depth of the default screen; a depth below 2 means monochrome (the caller's rule).
int screen_depth();

} // namespace tk
