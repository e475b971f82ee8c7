// The window "VORIX:Constraint Graph": a canvas on which the constraint graph of the loaded
// problem is drawn at every repaint. It zooms and scrolls like the network view (Ctrl and the
// mouse wheel, the wheel, the scroll bars) and does not react to the mouse buttons.
#include "windows/graph_window.h"

#include "display/surface.h"
#include "windows/canvas_zoom.h"
#include "toolkit/scrolled_canvas.h"

#include "display/constraint_graph.h"
#include "engine/vorix.h"
#include "windows/dialog_bitmaps/graph_icon.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int GRAPH_SIZE = 500;
constexpr int GRAPH_POINTS = 12;

// Index 0 is the background, the last index the foreground.
const std::vector<tk::Rgb> gr_colors = {
    {30, 230, 250}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
    {250, 130, 80}, {220, 220, 220}, {220, 220, 220}, {0, 0, 0},
};

} // namespace

GraphWindow::GraphWindow(tk::Frame* owner, VORIX* const& app_network, ViewStyle& style)
    : network(app_network), view_style(style) {
    graphcms = new tk::ColorMap(gr_colors);
    graphframe = new tk::Frame(owner, "VORIX:Constraint Graph", GRAPH_SIZE, GRAPH_SIZE);
    graph_holder = new tk::ScrolledCanvas(*graphframe);
    graphcanvas = &graph_holder->canvas();
    graphcanvas->set_background(graphcms->color(0));
    graphcanvas->on_repaint(
        [this](Display* display, Window window, int, int) { graph_repaint_proc(display, window); });
    // Only the wheel and resizes: the window does not react to the mouse buttons.
    graphcanvas->on_event([this](const tk::CanvasEvent& event) { graph_event_proc(event); });
    graph_holder->on_scroll([this](int left, int top) { scroll_graph_view(left, top); });

    view_style.fonts[6] =
        tk::font_or_fallback(tk::FontFamily::roman, tk::FontStyle::bold, GRAPH_POINTS);
    Display* display = tk::open_display();
    graphgc = XCreateGC(display, RootWindow(display, DefaultScreen(display)), 0, nullptr);
    XSetFont(display, graphgc, view_style.fonts[6]->fid);

    for (int i = 0; i < graphcms->size(); ++i)
        view_style.graph_colors.pixels[i] = graphcms->pixel(i);
    graphframe->set_icon(graph_icon_bits);
    graphframe->fit();
}

void GraphWindow::graph_repaint_proc(Display* display, Window xwin) {
    XClearWindow(display, xwin);
    if (network)
        draw_constraint_graph_picture(
            *network, Surface{display, xwin, graphgc, graph_canvas_view(), view_style});
}

CanvasView GraphWindow::graph_canvas_view() {
    return sync_area(graph_view, *graph_holder);
}

// Ctrl and the wheel zoom about the pointer, the wheel alone scrolls, as in the main window.
void GraphWindow::graph_event_proc(const tk::CanvasEvent& event) {
    if (event.kind == tk::CanvasEvent::wheel && !wheel_moves_view(graph_view, event)) return;
    if (event.kind != tk::CanvasEvent::wheel && event.kind != tk::CanvasEvent::resize) return;
    sync_area(graph_view, *graph_holder);
    show_bars(*graph_holder, graph_view);
    repaint_graphcanvas();
}

void GraphWindow::scroll_graph_view(int left, int top) {
    if (graph_view.scroll_to(left, top)) repaint_graphcanvas();
}

// Draws at once, and only while the window is shown; a hidden window is drawn when it is next
// exposed.
void GraphWindow::repaint_graphcanvas() {
    graphcanvas->repaint_now();
}
