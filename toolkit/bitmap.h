// One-bit images from XBM bits (least significant bit first, rows padded to whole bytes).
// FLTK draws them in the current colour: a button's label colour, a list's text colour.
#pragma once

#include <FL/Fl_Bitmap.H>

namespace tk {

// A bitmap over the bits; the bits are not copied and must outlive it (static XBM arrays do).
Fl_Bitmap* make_bitmap(const unsigned char* bits, int width, int height);

// Bytes in the XBM bits of an image of that size.
inline int bitmap_bytes(int width, int height) {
    return (width + 7) / 8 * height;
}

} // namespace tk
