#include "toolkit/color_map.h"

#include "toolkit/display.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace tk {

// fl_xpixel allocates like XAllocColor but agrees with FLTK's own choice, so a canvas's
// background (FLTK) and index 0 (ours) are the same pixel also on 16-bit displays.
ColorMap::ColorMap(const std::vector<Rgb>& colors) : colors_(colors) {
    open_display();
    for (const Rgb& c : colors_)
        pixels_.push_back(fl_xpixel(c.red, c.green, c.blue));
}

unsigned long ColorMap::pixel(int index) const {
    return index >= 0 && index < size() ? pixels_[index] : 0;
}

Fl_Color ColorMap::color(int index) const {
    Rgb c = index >= 0 && index < size() ? colors_[index] : Rgb{0, 0, 0};
    return fl_rgb_color(c.red, c.green, c.blue);
}

} // namespace tk
