#pragma once
#include <X11/Xlib.h>

// Display resources shared by the windows of vorix. The window layer fills them when it builds
// the windows; the network view and the constraint graph only read them.

// Colour indices into every window's pixel table
extern int WHITE;  // 0, the canvas background
extern int RED;    // 1
extern int GREEN;  // 2
extern int BLUE;   // 3
extern int ORANGE; // 4
extern int AQUA;   // 5
extern int PINK;   // 6
extern int BLACK;  // 7

// Pixel tables, indexed by colour index
extern unsigned long colors[8];       // main canvas
extern unsigned long graph_colors[8]; // constraint graph canvas

// Font handles; entries 0 to 6 are used (2: roman bold 14, 3: roman bold 12, 6: graph font)
extern XFontStruct* fonts[12];

// On a monochrome display every index but WHITE becomes 1: one colour against the background.
void disable_colors();
