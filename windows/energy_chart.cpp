// The energy chart of the progress window: one sample every 4 pixels over a red area, on a
// scale that widens when the energy outgrows it. The scale changes with the data
// (append_energy, reset_chart_scale); drawing only draws.
#include "windows/energy_chart.h"

#include <FL/x.H>

#include <cstring>
#include <ostream>
#include <utility>

#include "display/chart_axes.h"
#include "toolkit/toolkit.h"

namespace {

// The chart's palette, by colour index; it draws only with black and red on white.
const std::vector<tk::Rgb> chart_palette = {
    {30, 230, 250}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
    {250, 130, 80}, {220, 220, 220}, {220, 220, 220}, {0, 0, 0},
};

// The scale a new run starts with: the energy at the top of the vertical axis.
constexpr int START_SCALE = 45;

// Points the chart shows across at its first width (one every 4 pixels from x 40); a wider
// chart shows more.
constexpr unsigned START_POINTS = 100;

// Geometry of the chart in a paint window of height h: baseline, scale and sample positions.
struct ChartScale {
    int baseline; // B = h - 40
    double scale; // s = (h - 80) / top, top the energy at the top of the scale

    ChartScale(int h, int top) : baseline(h - 40), scale(double(h - 80) / top) {}
    // Point k sits 4 pixels right of point k - 1.
    static short x(unsigned k) { return static_cast<short>(40 + 4 * k); }
    short y(int value) const { return static_cast<short>(int(baseline - value * scale)); }
};

// One segment of the curve from (x0, y0) to (x1, y1): the line in black over its red area.
void draw_segment(Display* display, Window window, GC gc, const Palette& xycolors,
                  const ChartScale& chart, short x0, short y0, short x1, short y1) {
    const short b = static_cast<short>(chart.baseline);
    XPoint points[5];
    XSetForeground(display, gc, xycolors[Colour::black]);
    XDrawLine(display, window, gc, x0, y0, x1, y1);
    points[0] = {x0, b};
    points[1] = {x0, y0};
    points[2] = {x1, y1};
    points[3] = {x1, b};
    points[4] = {x0, b};
    XSetForeground(display, gc, xycolors[Colour::red]);
    XFillPolygon(display, window, gc, points, 5, Complex, CoordModeOrigin);
    XSetForeground(display, gc, xycolors[Colour::black]);
}

} // namespace

unsigned chart_points(int width) {
    const int fitting = (width - 120) / 4;
    return fitting > int(START_POINTS) ? unsigned(fitting) : START_POINTS;
}

unsigned plot_stride(unsigned samples, unsigned points, unsigned per_sample) {
    unsigned stride = per_sample > 0 ? per_sample : 1;
    while (samples > 0 && (samples - 1) / stride >= points && stride <= (~0u >> 1))
        stride *= 2;
    return stride;
}

void EnergyChart::xy_repaint_proc(Display* display, Window xwin) {
    XClearWindow(display, xwin);
    ChartXY(display, xwin, xygc, "Cycle", "Energy");
    drawn_stride = current_stride();
    print_progress();
}

unsigned EnergyChart::current_stride() const {
    return plot_stride(energy.count, chart_points(xychartcanvas->paint_width()), energy.per_sample);
}

// After a cycle: the newest segment, or the whole chart when the scale grew or the history
// no longer fits at the present spacing (which then doubles); with one sample there is no
// segment yet.
void EnergyChart::xy_update_proc(Display* display, Window xwin) {
    const unsigned n = energy.count;
    if (n == 0) {
        XClearWindow(display, xwin);
        ChartXY(display, xwin, xygc, "Cycle", "Energy");
        return;
    }
    if (n == 1) return;
    const unsigned stride = current_stride();
    if (stride != drawn_stride) {
        xy_repaint_proc(display, xwin);
        return;
    }
    if ((n - 1) % stride == 0) {
        const ChartScale chart(xychartcanvas->paint_height(), MaxValue);
        const unsigned k = (n - 1) / stride;
        draw_segment(display, xwin, xygc, xycolors, chart, ChartScale::x(k - 1),
                     chart.y(energy.at((k - 1) * stride)), ChartScale::x(k),
                     chart.y(energy.at(k * stride)));
    }
    print_progress();
}

EnergyChart::EnergyChart(tk::Frame& progress_frame, ViewStyle& style,
                         std::function<void()> show_read_outs)
    : view_style(style), print_progress(std::move(show_read_outs)) {
    if (tk::screen_depth() < 2) xycolors.monochrome = true;
    xycms = new tk::ColorMap(chart_palette);
    xychartcanvas = new tk::Canvas(progress_frame);
    xychartcanvas->set_background(xycms->color(0));
    xychartcanvas->set_help("vorix:Progress Window");
    xychartcanvas->on_repaint(
        [this](Display* display, Window window, int, int) { xy_repaint_proc(display, window); });

    style.fonts[5] = tk::font_or_fallback(tk::FontFamily::roman, tk::FontStyle::bold_italic, 12);
    Display* display = tk::open_display();
    xygc = XCreateGC(display, RootWindow(display, DefaultScreen(display)), 0, nullptr);
    for (int i = 0; i < 8; ++i)
        xycolors.pixels[i] = xycms->pixel(i);
}

void EnergyChart::ChartXY(Display* display, Window xwin, GC gc, const char* xlabel,
                          const char* ylabel) {
    const int w = xychartcanvas->paint_width(), h = xychartcanvas->paint_height();
    const ChartScale chart(h, MaxValue);
    const int b = chart.baseline;
    if (XFontStruct* font = view_style.fonts[5]) XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, xycolors[Colour::black]);

    XDrawLine(display, xwin, gc, 40, 40, 40, b);
    XDrawLine(display, xwin, gc, 40, b, w - 40, b);
    XDrawLine(display, xwin, gc, 40, 40, 43, 45);
    XDrawLine(display, xwin, gc, 40, 40, 37, 45);
    XDrawLine(display, xwin, gc, w - 40, b, w - 45, h - 43);
    XDrawLine(display, xwin, gc, w - 40, b, w - 45, h - 37);
    // With the numbers under the axis the title goes below them, where it covers none.
    const ChartPoint title = chart_title_position(w, h, chart_numbers);
    XDrawString(display, xwin, gc, title.x, title.y, xlabel, static_cast<int>(std::strlen(xlabel)));
    XDrawString(display, xwin, gc, 10, 20, ylabel, static_cast<int>(std::strlen(ylabel)));
    const unsigned points = chart_points(w);
    const unsigned stride = plot_stride(energy.count, points, energy.per_sample);
    if (chart_numbers) {
        ChartAxesFrame frame{w, h, MaxValue, first_cycle ? first_cycle() : 0, xlabel, points};
        frame.cycles_per_point = stride;
        frame.title_y = title.y;
        draw_chart_numbers(display, xwin, gc, view_style.fonts[5], frame);
    }

    // The whole run: every stride-th sample, one point every 4 pixels.
    for (unsigned k = 1; k < points && k * stride < energy.count; ++k)
        draw_segment(display, xwin, gc, xycolors, chart, ChartScale::x(k - 1),
                     chart.y(energy.at((k - 1) * stride)), ChartScale::x(k),
                     chart.y(energy.at(k * stride)));
}

bool EnergyChart::write_csv(std::ostream& out) const {
    out << "cycle,energy\n";
    const unsigned long first = first_cycle ? first_cycle() : 0;
    for (std::size_t i = 0; i < energy.values.size(); ++i)
        out << first + i * energy.per_sample << ',' << energy.values[i] << '\n';
    return static_cast<bool>(out);
}

void EnergyChart::repaint_xycanvas() {
    chart_rescaled = false;
    xychartcanvas->repaint_now();
}

void EnergyChart::update_xycanvas() {
    // A grown scale moves every sample: the chart is drawn whole, once there are segments.
    if (chart_rescaled && energy.count >= 2) {
        repaint_xycanvas();
        return;
    }
    const Window window = xychartcanvas->begin_drawing();
    if (window) xy_update_proc(fl_display, window);
}

void EnergyChart::reset_chart_scale() {
    MaxValue = START_SCALE;
    chart_rescaled = true;
}

// A sample above the top of the scale widens the scale to it.
void EnergyChart::append_energy(int sample) {
    energy.append(sample);
    if (sample > MaxValue) {
        MaxValue = sample;
        chart_rescaled = true;
    }
}
