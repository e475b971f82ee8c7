// A colour map segment: a table of X pixel values allocated from red, green, blue triples and
// looked up by colour index. Each canvas (and the control bar's panel) has its own.
#pragma once

#include <FL/Enumerations.H>

#include <vector>

namespace tk {

struct Rgb {
    unsigned char red, green, blue;
};

class ColorMap {
  public:
    // Allocates one pixel per triple on the default colormap.
    explicit ColorMap(const std::vector<Rgb>& colors);

    unsigned long pixel(int index) const; // X pixel value, for XSetForeground
    Fl_Color color(int index) const;      // the same colour for FLTK widgets
    Rgb rgb(int index) const { return colors_.at(index); }
    int size() const { return static_cast<int>(colors_.size()); }

  private:
    std::vector<Rgb> colors_;           // the triples, by index
    std::vector<unsigned long> pixels_; // their X pixels, by index
};

} // namespace tk
