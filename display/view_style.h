// SPDX-License-Identifier: MIT
#pragma once
#include <X11/Xlib.h>

// The colours every window of vorix draws with; a palette's pixels are in this order.
enum class Colour { white, red, green, blue, orange, aqua, pink, black };
constexpr int colour_count = 8;

// One window's pixels by colour. On a monochrome display every colour but white (the
// background) is drawn with the pixel of entry 1: one ink against the background.
struct Palette {
    unsigned long pixels[colour_count] = {};
    bool monochrome = false;

    unsigned long operator[](Colour colour) const { return pixels[index(colour)]; }
    int index(Colour colour) const {
        return monochrome && colour != Colour::white ? 1 : static_cast<int>(colour);
    }
};

// The cell view's colour scale: a cell of many nodes takes the colour of the share of them
// violated (or on), from pale yellow for a few to red for all; a cell with none keeps the
// background.
constexpr int share_levels = 5;
constexpr unsigned char share_scale_rgb[share_levels][3] = {
    {255, 235, 130}, {255, 195, 90}, {255, 145, 50}, {240, 85, 25}, {255, 0, 0}};

// The level of `part` of `whole` (both above 0): 0 for the smallest shares, share_levels - 1
// only for all of them.
inline int share_level(unsigned part, unsigned whole) {
    if (part >= whole) return share_levels - 1;
    const unsigned long long scaled =
        static_cast<unsigned long long>(part) * (share_levels - 1) / whole;
    return static_cast<int>(scaled);
}

// How the network view and the other canvases are drawn beyond their layout. The application
// owns one, fills its palettes and fonts when it builds the windows, and hands it to the
// drawing with the surface.
struct ViewStyle {
    int show_names = 0;   // the "Names" box: variable and value numbers beside the labels
    Palette colors;       // main canvas
    Palette graph_colors; // constraint graph canvas
    // Pixels of the share scale; without them (or in monochrome) a cell shows its share as
    // red rows from its bottom up.
    unsigned long share_pixels[share_levels] = {};
    bool has_share_scale = false;
    // The outline of a label that pruning removed; without it (or in monochrome) such a label
    // is outlined as any other.
    unsigned long pruned_pixel = 0;
    bool has_pruned_pixel = false;
    // Font handles; entries 0 to 6 are used (2: roman bold 14, 3: roman bold 12, 6: graph font)
    XFontStruct* fonts[12] = {};

    void disable_colors() { colors.monochrome = graph_colors.monochrome = true; }
};
