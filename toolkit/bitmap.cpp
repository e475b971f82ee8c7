/*
 * Allocates an FLTK bitmap over XBM bits; the caller must delete it.
 */
#include "toolkit/bitmap.h"

namespace tk {

Fl_Bitmap* make_bitmap(const unsigned char* bits, int width, int height) {
    return new Fl_Bitmap(bits, width, height);
}

} // namespace tk
