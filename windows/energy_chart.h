// SPDX-License-Identifier: MIT
// The energy chart of the window "VORIX:Progress Window" (energy_chart.cpp): the energy of each
// cycle of the current run, one sample every 4 pixels over a red area, on a scale that widens
// when the energy outgrows it. The whole run stays in view: once it no longer fits, the
// chart shows every second sample, then every fourth, and so on. It owns its canvas, its colours
// and its samples; the scale changes with the data (append_energy, reset_chart_scale), drawing only
// draws.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <iosfwd>

#include "display/view_style.h"
#include "windows/energy_ring.h"

namespace tk {
class Canvas;
class ColorMap;
class Frame;
} // namespace tk

class EnergyChart {
  public:
    // Builds the chart's canvas in `progress_frame`, below what the window holds; sets the
    // chart's font in `style`. `show_read_outs` shows the read-outs beside the chart again:
    // they are drawn with it.
    EnergyChart(tk::Frame& progress_frame, ViewStyle& style, std::function<void()> show_read_outs);
    EnergyChart(const EnergyChart&) = delete;
    EnergyChart& operator=(const EnergyChart&) = delete;

    // The chart's data: a new run starts at the scale 45; each sample may widen the scale.
    EnergyHistory energy;        // energy samples of the current run
    int MaxValue = 45;           // energy at the top of the chart's scale
    bool chart_rescaled = false; // the scale grew since the chart was last drawn whole
    void reset_chart_scale();
    void append_energy(int energy);

    // View > Chart Numbers: cycle numbers and energies along the axes. The cycles are counted
    // from first_cycle(), the cycle of the ring's first sample.
    bool chart_numbers = false;
    std::function<unsigned long()> first_cycle;

    // Widgets and drawing resources; the application releases them with its other windows.
    tk::Canvas* xychartcanvas = nullptr;
    tk::ColorMap* xycms = nullptr;
    Palette xycolors;
    GC xygc = nullptr;

    // The whole chart with its axes, into any drawable of the canvas's size (Save Picture
    // draws it into a pixmap).
    void ChartXY(Display* display, Window xwin, GC gc, const char* xlabel, const char* ylabel);
    void repaint_xycanvas();
    void update_xycanvas(); // after a cycle: the newest segment, or all when the scale grew
    // The run's energy as CSV: "cycle,energy", then one line per sample kept.
    bool write_csv(std::ostream& out) const;

  private:
    unsigned current_stride() const; // cycles between neighbouring points at the canvas's size
    unsigned drawn_stride = 1;       // and as the window shows them now

    void xy_repaint_proc(Display* display, Window xwin);
    void xy_update_proc(Display* display, Window xwin);

    const ViewStyle& view_style;          // the application's fonts
    std::function<void()> print_progress; // the read-outs beside the chart, drawn with it
};

// Points the chart shows across a paint window `width` wide: 100 at its first width, more
// when it is wider.
unsigned chart_points(int width);
// Cycles between neighbouring points so that `samples` fit in `points`: the history's own
// spacing doubled as often as needed (1 while they fit as they are).
unsigned plot_stride(unsigned samples, unsigned points, unsigned per_sample);
