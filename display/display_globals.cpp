/*
 * Defines, once for the whole program, the colour indices, pixel tables and font handles that
 * drawing code shares.
 */
#include "display/display_globals.h"

int WHITE = 0;
int RED = 1;
int GREEN = 2;
int BLUE = 3;
int ORANGE = 4;
int AQUA = 5;
int PINK = 6;
int BLACK = 7;

unsigned long colors[8];
unsigned long graph_colors[8];

XFontStruct* fonts[12];

void disable_colors() {
    RED = GREEN = BLUE = ORANGE = AQUA = PINK = BLACK = 1;
}
