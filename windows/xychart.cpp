// The progress window: the four read-outs of the last cycle and the energy chart, one sample
// every 4 pixels over a red area, on a scale that widens when the energy outgrows it. The scale
// changes with the data (append_energy, reset_chart_scale); drawing only draws.
#include "windows/application.h"

#include <FL/x.H>

#include <cstdio>
#include <cstring>

#include "display/chart_axes.h"
#include "engine/vorix.h"
#include "windows/bitmaps/iconchart.h"
#include "toolkit/toolkit.h"

namespace {

// The chart's palette, by colour index; it draws only with black and red on white.
const std::vector<tk::Rgb> chart_palette = {
    {30, 230, 250}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
    {250, 130, 80}, {220, 220, 220}, {220, 220, 220}, {0, 0, 0},
};

// A read-out is as wide as the longest number it can show (a signed 32-bit one), so every
// digit of any value is in view.
constexpr int READ_OUT_CHARS = 11;

// The scale a new run starts with: the energy at the top of the vertical axis.
constexpr int START_SCALE = 45;

// Geometry of the chart in a paint window of height h: baseline, scale and sample positions.
struct ChartScale {
    int baseline; // B = h - 40
    double scale; // s = (h - 80) / top, top the energy at the top of the scale

    ChartScale(int h, int top) : baseline(h - 40), scale(double(h - 80) / top) {}
    // Sample k of the ring sits 4 pixels right of sample k - 1.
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

void set_field(tk::TextField* field, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    field->set_value(text);
}

} // namespace

void VorixApp::xy_repaint_proc(Display* display, Window xwin) {
    XClearWindow(display, xwin);
    ChartXY(display, xwin, xygc, "Cycle", "Energy");
    print_progress();
}

// After a cycle: the newest segment, or the whole chart when the scale grew. The ring's wrap
// clears the chart; with one sample there is no segment yet.
void VorixApp::xy_update_proc(Display* display, Window xwin) {
    const unsigned n = energy.count;
    if (n == 0) {
        XClearWindow(display, xwin);
        ChartXY(display, xwin, xygc, "Cycle", "Energy");
        return;
    }
    if (n == 1) return;
    const ChartScale chart(xychartcanvas->paint_height(), MaxValue);
    const std::vector<int>& values = energy.values;
    draw_segment(display, xwin, xygc, xycolors, chart, ChartScale::x(n - 2), chart.y(values[n - 2]),
                 ChartScale::x(n - 1), chart.y(values[n - 1]));
    print_progress();
}

void VorixApp::createXYChartWindow() {
    xycms = new tk::ColorMap(chart_palette);
    xychartframe = new tk::Frame(frame, "VORIX:Progress Window", 520, 300);
    xychartpanel = new tk::Panel(*xychartframe);

    struct ReadOut {
        const char* label;
        const char* help_key;
        int chars;
        tk::TextField** field;
    };
    const ReadOut read_outs[4] = {
        {"Cycle", "vorix:Cycle", READ_OUT_CHARS, &pitemcycle},
        {"Energy", "vorix:Energy", READ_OUT_CHARS, &pitemenergy},
        {"Weight Changes", "vorix:Weight Changes", READ_OUT_CHARS, &pitemweights},
        {"Constraints Violated", "vorix:Constraints Violated", READ_OUT_CHARS, &pitemconstraints},
    };
    // Two read-outs a row, each label followed by its field; placed here because a label
    // is measured in the bold font it is drawn in only after it is made.
    int x = tk::panel_margin, y = tk::panel_margin;
    for (int i = 0; i < 4; ++i) {
        const ReadOut& read_out = read_outs[i];
        if (i == 2) {
            x = tk::panel_margin;
            y += tk::item_height + tk::panel_row_spacing;
        }
        tk::Message* label = new tk::Message(*xychartpanel, read_out.label);
        label->set_text(read_out.label);
        label->set_help(read_out.help_key);
        label->move_to(x, y);
        x += label->w() + tk::item_gap;
        *read_out.field = new tk::TextField(*xychartpanel, "", read_out.chars);
        (*read_out.field)->set_read_only(true);
        (*read_out.field)->set_help(read_out.help_key);
        (*read_out.field)->move_to(x, y);
        x += (*read_out.field)->w() + tk::panel_spacing;
    }
    xychartpanel->fit_height();

    xychartcanvas = new tk::Canvas(*xychartframe);
    xychartcanvas->set_background(xycms->color(0));
    xychartcanvas->set_help("vorix:Progress Window");
    xychartcanvas->on_repaint(
        [this](Display* display, Window window, int, int) { xy_repaint_proc(display, window); });

    view_style.fonts[5] =
        tk::font_or_fallback(tk::FontFamily::roman, tk::FontStyle::bold_italic, 12);
    Display* display = tk::open_display();
    xygc = XCreateGC(display, RootWindow(display, DefaultScreen(display)), 0, nullptr);
    for (int i = 0; i < 8; ++i)
        xycolors.pixels[i] = xycms->pixel(i);
    xychartframe->set_icon(iconchart_bits);
    clear_xy_panel();
    xychartpanel->fit();
    xychartframe->fit();
}

void VorixApp::clear_xy_panel() {
    for (tk::TextField* field : {pitemcycle, pitemenergy, pitemweights, pitemconstraints})
        field->set_value("");
}

void VorixApp::print_progress() {
    if (!network || !network->loaded) return;
    set_field(pitemcycle, static_cast<int>(network->cycles));
    set_field(pitemenergy, network->network_energy());
    set_field(pitemweights, network->weights_changed);
    set_field(pitemconstraints, network->network_violated());
}

void VorixApp::ChartXY(Display* display, Window xwin, GC gc, const char* xlabel,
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
    XDrawString(display, xwin, gc, w / 2, h - 20, xlabel, static_cast<int>(std::strlen(xlabel)));
    XDrawString(display, xwin, gc, 10, 20, ylabel, static_cast<int>(std::strlen(ylabel)));
    if (chart_numbers)
        draw_chart_numbers(display, xwin, gc, view_style.fonts[5],
                           {w, h, MaxValue,
                            first_cycle_shown(network->loaded, network->cycles, energy.count),
                            xlabel, energy.size});

    const std::vector<int>& values = energy.values;
    for (unsigned k = 1; k < energy.size && k < energy.count; ++k)
        draw_segment(display, xwin, gc, xycolors, chart, ChartScale::x(k - 1),
                     chart.y(values[k - 1]), ChartScale::x(k), chart.y(values[k]));
}

void VorixApp::repaint_xycanvas() {
    chart_rescaled = false;
    xychartcanvas->repaint_now();
}

void VorixApp::update_xycanvas() {
    // A grown scale moves every sample: the chart is drawn whole, once there are segments.
    if (chart_rescaled && energy.count >= 2) {
        repaint_xycanvas();
        return;
    }
    const Window window = xychartcanvas->begin_drawing();
    if (window) xy_update_proc(fl_display, window);
}

void VorixApp::reset_chart_scale() {
    MaxValue = START_SCALE;
    chart_rescaled = true;
}

// A sample above the top of the scale widens the scale to it.
void VorixApp::append_energy(int sample) {
    energy.append(sample);
    if (sample > MaxValue) {
        MaxValue = sample;
        chart_rescaled = true;
    }
}
