// Core X fonts for drawing in canvases with Xlib (FLTK's own widgets use Xft separately).
// Fonts are loaded once and kept until the program ends.
#pragma once

#include <X11/Xlib.h>

namespace tk {

enum class FontFamily { helvetica, roman }; // roman is Times
enum class FontStyle { normal, bold, bold_italic };

// The font of that family, style and point size, or null when the server has none; the caller
// then falls back (to fallback_font() or a frame's font).
XFontStruct* find_font(FontFamily family, FontStyle style, int points);

// The server's "fixed" font, which every X server has.
XFontStruct* fallback_font();

// find_font(), or fallback_font() when that finds nothing.
XFontStruct* font_or_fallback(FontFamily family, FontStyle style, int points);

} // namespace tk
