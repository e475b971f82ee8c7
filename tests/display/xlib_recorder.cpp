/*
 * Stands in for the Xlib drawing calls: each wrapper formats its arguments into one text line and
 * appends it to a shared list, in call order, without touching the display, drawable or GC. Tests
 * clear the list, run drawing code, then compare the lines or filter them by call name. Pixels
 * become colour names on the way, which works only for the pixel numbers that the style built here
 * hands out.
 */
#include "xlib_recorder.h"

#include <X11/Xlib.h>

#include <cstdarg>
#include <cstdio>

namespace xlib_recorder {

std::vector<std::string> calls;
int geometry_width = 0;
int geometry_height = 0;

// Clears the lines only; the geometry set by a test stays in force.
void reset() {
    calls.clear();
}

ViewStyle recognisable_style() {
    ViewStyle style;
    for (int i = 0; i < colour_count; ++i) {
        style.colors.pixels[i] = 100 + i;
        style.graph_colors.pixels[i] = 200 + i;
    }
    return style;
}

// The added space makes the whole name match, so "XDrawLine" would not pick up a line starting
// "XDrawLines". Order is kept.
std::vector<std::string> only(const std::string& call_name) {
    std::vector<std::string> picked;
    for (const std::string& line : calls)
        if (line.compare(0, call_name.size() + 1, call_name + " ") == 0) picked.push_back(line);
    return picked;
}

} // namespace xlib_recorder

namespace {

// Indexed by pixel minus 100 or 200, so the order must follow the palette's colour indices.
const char* const colour_names[8] = {"WHITE",  "RED",  "GREEN", "BLUE",
                                     "ORANGE", "AQUA", "PINK",  "BLACK"};

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line longer than 255 characters is cut to fit the buffer.
void record(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    xlib_recorder::calls.emplace_back(line);
}

// 101 gives "RED", 203 gives "graph BLUE" and 108, past both ranges, gives "pixel 108".
std::string pixel_name(unsigned long pixel) {
    if (pixel >= 100 && pixel < 108) return colour_names[pixel - 100];
    if (pixel >= 200 && pixel < 208) return std::string("graph ") + colour_names[pixel - 200];
    return "pixel " + std::to_string(pixel);
}

const char* line_style_name(int style) {
    return style == LineSolid ? "LineSolid" : style == LineOnOffDash ? "LineOnOffDash" : "other";
}

} // namespace

extern "C" {

int __wrap_XFillArc(Display*, Drawable, GC, int x, int y, unsigned w, unsigned h, int a1, int a2) {
    record("XFillArc %d %d %u %u %d %d", x, y, w, h, a1, a2);
    return 1;
}

int __wrap_XDrawArc(Display*, Drawable, GC, int x, int y, unsigned w, unsigned h, int a1, int a2) {
    record("XDrawArc %d %d %u %u %d %d", x, y, w, h, a1, a2);
    return 1;
}

int __wrap_XFillRectangle(Display*, Drawable, GC, int x, int y, unsigned w, unsigned h) {
    record("XFillRectangle %d %d %u %u", x, y, w, h);
    return 1;
}

int __wrap_XDrawRectangle(Display*, Drawable, GC, int x, int y, unsigned w, unsigned h) {
    record("XDrawRectangle %d %d %u %u", x, y, w, h);
    return 1;
}

int __wrap_XDrawLine(Display*, Drawable, GC, int x1, int y1, int x2, int y2) {
    record("XDrawLine %d %d %d %d", x1, y1, x2, y2);
    return 1;
}

// The precision stops reading after length characters, so the text needs no terminating null.
int __wrap_XDrawString(Display*, Drawable, GC, int x, int y, const char* text, int length) {
    record("XDrawString %d %d %.*s", x, y, length, text);
    return 1;
}

int __wrap_XSetForeground(Display*, GC, unsigned long pixel) {
    record("XSetForeground %s", pixel_name(pixel).c_str());
    return 1;
}

int __wrap_XSetFont(Display*, GC, Font font) {
    record("XSetFont %lu", font);
    return 1;
}

int __wrap_XSetLineAttributes(Display*, GC, unsigned width, int style, int cap, int join) {
    record("XSetLineAttributes %u %s %s %s", width, line_style_name(style),
           cap == CapButt ? "CapButt" : "other", join == JoinMiter ? "JoinMiter" : "other");
    return 1;
}

int __wrap_XClearWindow(Display*, Window w) {
    record("XClearWindow %lu", w);
    return 1;
}

// Writes through every output pointer, so none may be null. The nonzero return is Xlib's sign of
// success.
Status __wrap_XGetGeometry(Display*, Drawable, Window* root, int* x, int* y, unsigned* w,
                           unsigned* h, unsigned* border, unsigned* depth) {
    record("XGetGeometry");
    *root = 0;
    *x = *y = 0;
    *w = static_cast<unsigned>(xlib_recorder::geometry_width);
    *h = static_cast<unsigned>(xlib_recorder::geometry_height);
    *border = 0;
    *depth = 24;
    return 1;
}

} // extern "C"
