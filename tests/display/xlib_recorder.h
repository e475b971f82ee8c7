#pragma once
#include <string>
#include <vector>

#include "display/view_style.h"

// Records the Xlib calls of the display code instead of sending them: the test program is
// linked with --wrap for each call, so no display is opened and a null Display* will do.
// Foregrounds are recorded by colour name: the tests draw with recognisable_style(), whose
// main palette gives colour i the pixel 100 + i and whose graph palette 200 + i ("graph RED").

namespace xlib_recorder {

extern std::vector<std::string> calls; // one line per call, e.g. "XFillArc 240 90 10 10 0 23040"
extern int geometry_width;             // what the wrapped XGetGeometry reports
extern int geometry_height;

// Clears the record.
void reset();

// A style whose pixels name their colours (no fonts, names off).
ViewStyle recognisable_style();

// The recorded lines that start with the given call name.
std::vector<std::string> only(const std::string& call_name);

} // namespace xlib_recorder
