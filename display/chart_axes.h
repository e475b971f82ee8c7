// SPDX-License-Identifier: MIT
// Numbers along the axes of the energy chart (View > Chart Numbers): cycle numbers under the
// horizontal axis and energies left of the vertical one, each with a short tick, placed by the
// chart's own geometry so that they follow its scale and stay outside the curve's area.
#pragma once
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

// What the numbers depend on: the chart's paint window, the energy at the top of its scale,
// and the cycle of the ring's first sample.
struct ChartAxesFrame {
    int width = 0;
    int height = 0;
    int top_energy = 45;           // the energy drawn at y 40
    unsigned long first_cycle = 0; // the cycle whose sample is drawn at x 40
    const char* axis_label = "";   // the horizontal axis label, drawn from x width / 2
    unsigned samples = 100;        // how many samples the chart holds, from x 40 every 4 pixels
    unsigned cycles_per_point = 1; // cycles between neighbouring samples as drawn
    int title_y = -1;              // the axis label's baseline; -1: height - 20
};

// Where the horizontal axis label goes: at x width / 2, baseline height - 20; below the cycle
// numbers (baseline height - 4) while they are shown, so that it covers none of them.
struct ChartPoint {
    int x, y;
};
ChartPoint chart_title_position(int width, int height, bool numbers_shown);

// One number and its tick: the text with its baseline starting at (text_x, text_y), the tick
// from (tick_x0, tick_y0) to (tick_x1, tick_y1).
struct AxisNumber {
    std::string text;
    int text_x, text_y;
    int tick_x0, tick_y0, tick_x1, tick_y1;
};

// The width in pixels of a text in the numbers' font; its ascent is given beside it.
using TextWidth = std::function<int(const std::string& text)>;

// Energies 0, d, 2d, ... up to the top of the scale, d the smallest of 1, 2, 5, 10, 20, ...
// whose rows lie far enough apart for the font; at y = trunc(B - e * s) as the curve's samples.
// Numbers wider than the left margin are written in thousands ("150k") or millions ("3M").
// A number beside the arrow head at the axis's top keeps clear of it.
std::vector<AxisNumber> energy_axis_numbers(const ChartAxesFrame& frame, const TextWidth& width,
                                            int ascent);
// Cycles that are multiples of d (5, 10, 20, 50, 100, ...: the smallest that keeps the widest
// number clear of its neighbours), centred under their samples (sample k shows cycle
// first_cycle + k * cycles_per_point); none over the axis label or past the arrow head.
std::vector<AxisNumber> cycle_axis_numbers(const ChartAxesFrame& frame, const TextWidth& width,
                                           int ascent);

// The cycle of the ring's sample 0: the network's cycle count less the samples after it; the
// next cycle's when the ring has just wrapped; 0 when no problem is loaded.
unsigned long first_cycle_shown(bool loaded, unsigned long cycles, unsigned samples_in_ring);

// Both axes' numbers and ticks in the GC's foreground, in `font` (the text font of the GC; a
// fixed estimate of its size when there is none).
void draw_chart_numbers(Display* display, Drawable drawable, GC gc, const XFontStruct* font,
                        const ChartAxesFrame& frame);
