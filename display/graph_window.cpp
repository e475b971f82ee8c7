// The window "VORIX:Constraint Graph": a canvas on which the constraint graph of the loaded
// problem is drawn at every repaint. It does not react to the mouse.
#include "windows/application.h"

#include "display/constraint_graph.h"
#include "display/display_globals.h"
#include "engine/vorix.h"
#include "windows/dialog_bitmaps/graph_icon.h"
#include "windows/toolkit/toolkit.h"

namespace {

constexpr int GRAPH_SIZE = 500;
constexpr int GRAPH_POINTS = 12;

// Index 0 is the background, the last index the foreground.
const std::vector<tk::Rgb> gr_colors = {
    {30, 230, 250}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
    {250, 130, 80}, {220, 220, 220}, {220, 220, 220}, {0, 0, 0},
};

} // namespace

void VorixApp::createGraphWindow() {
    graphcms = new tk::ColorMap(gr_colors);
    graphframe = new tk::Frame(frame, "VORIX:Constraint Graph", GRAPH_SIZE, GRAPH_SIZE);
    graphcanvas = new tk::Canvas(*graphframe);
    graphcanvas->set_background(graphcms->color(0));
    graphcanvas->on_repaint(
        [this](Display* display, Window window, int, int) { graph_repaint_proc(display, window); });

    fonts[6] = tk::font_or_fallback(tk::FontFamily::roman, tk::FontStyle::bold, GRAPH_POINTS);
    Display* display = tk::open_display();
    graphgc = XCreateGC(display, RootWindow(display, DefaultScreen(display)), 0, nullptr);
    XSetFont(display, graphgc, fonts[6]->fid);

    for (int i = 0; i < graphcms->size(); ++i)
        graph_colors[i] = graphcms->pixel(i);
    graphframe->set_icon(graph_icon_bits);
    graphframe->fit();
}

void VorixApp::graph_repaint_proc(Display* display, Window xwin) {
    if (!network) {
        XClearWindow(display, xwin);
        return;
    }
    paint_constraint_graph(*network, xwin, display, xwin, graphgc, graph_colors);
}

// Draws at once, and only while the window is shown; a hidden window is drawn when it is next
// exposed.
void VorixApp::repaint_graphcanvas() {
    graphcanvas->repaint_now();
}
