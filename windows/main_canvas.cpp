// The main canvas: the title screen while nothing is loaded, the network view once a problem
// is; full repaints, the incremental redraw after a cycle, and the mouse picking.
#include "windows/application.h"

#include <FL/x.H>

#include <cstring>

#include "display/display_globals.h"
#include "display/picking.h"
#include "engine/vorix.h"
#include "windows/toolkit/canvas.h"
#include "windows/toolkit/frame.h"

namespace {

// The upper band (constraint nodes) ends at this y; the label area starts below it.
const int constraint_area_bottom = 169;

void draw_text(Display* display, Window window, GC maingc, int font, int color, int x, int y,
               const char* text) {
    if (fonts[font]) XSetFont(display, maingc, fonts[font]->fid);
    XSetForeground(display, maingc, colors[color]);
    XDrawString(display, window, maingc, x, y, text, static_cast<int>(std::strlen(text)));
}

void draw_band_titles(Display* display, Window window, GC maingc) {
    draw_text(display, window, maingc, 2, BLUE, 40, 30, "Constraint Nodes");
    draw_text(display, window, maingc, 2, BLUE, 40, 165, "Label Nodes");
    XSetForeground(display, maingc, colors[BLACK]);
}

} // namespace

void VorixApp::repaint_proc(tk::Canvas* c, Window paint_window, Display* display, Window xwin) {
    XClearWindow(display, xwin);
    if (fonts[2]) XSetFont(display, maingc, fonts[2]->fid);
    const int w = c->paint_width(), h = c->paint_height();
    XSetForeground(display, maingc, colors[GREEN]);
    XDrawRectangle(display, xwin, maingc, 5, 5, w - 10, h - 10);
    XDrawRectangle(display, xwin, maingc, 7, 7, w - 14, h - 14);
    if (network && network->loaded) {
        draw_band_titles(display, xwin, maingc);
        network->draw_constraints(paint_window, display, xwin, maingc);
        network->draw_variables(paint_window, display, xwin, maingc);
    } else {
        display_title(paint_window, display, xwin);
    }
}

void VorixApp::update_proc(tk::Canvas*, Window paint_window, Display* display, Window xwin) {
    if (fonts[2]) XSetFont(display, maingc, fonts[2]->fid);
    if (network && network->loaded) {
        draw_band_titles(display, xwin, maingc);
        network->draw_changed_constraints(paint_window, display, xwin, maingc);
        network->draw_changed_variables(paint_window, display, xwin, maingc);
    } else {
        display_title(paint_window, display, xwin);
    }
}

void VorixApp::repaint_canvas() {
    canvas->repaint_now();
}

void VorixApp::update_canvas() {
    const Window window = canvas->begin_drawing();
    if (window) update_proc(canvas, window, fl_display, window);
}

void VorixApp::display_title(Window, Display* display, Window xwin) {
    struct TitleLine {
        const char* text;
        int font, color, x, y;
    };
    const TitleLine lines[] = {
        {"VORIX Demonstration Program", 1, BLUE, 180, 200},
        {"A connectionist network that solves constraint satisfaction problems, version 1.0", 0,
         BLACK, 200, 240},
        {"Contact: the VORIX team, vorix@example.org", 0, BLACK, 200, 260},
        {"How to get it started:", 4, BLUE, 150, 410},
        {"1. Choose File > Open. A pop-up window appears.", 4, RED, 150, 450},
        {"2. Double-click SELECT on the directory that contains the CSP file you want to open", 4,
         RED, 150, 470},
        {"3. Double-click SELECT on the name of the CSP file", 4, RED, 150, 490},
        {"4. Use the buttons Run, Step, Pause, and Restart of the Control Bar to run the network",
         4, RED, 150, 510},
    };
    for (const TitleLine& line : lines)
        draw_text(display, xwin, maingc, line.font, line.color, line.x, line.y, line.text);
    XSetForeground(display, maingc, colors[BLACK]);
}

void VorixApp::event_proc(const tk::CanvasEvent& event) {
    if (!network || !network->loaded) return;
    if (event.kind == tk::CanvasEvent::resize) {
        repaint_canvas();
        return;
    }
    const Window window = canvas->begin_drawing();
    if (!window) return;
    const bool constraint_area = event.y <= constraint_area_bottom;
    Display* display = fl_display;
    auto pick = [&](PickMode mode) {
        return pick_constraint(*network, window, display, window, maingc, event.x, event.y, mode);
    };
    if (event.kind == tk::CanvasEvent::press) {
        switch (event.button) {
        case tk::MouseButton::select:
            if (constraint_area && pick(PickMode::Toggle)) repaint_canvas();
            break;
        case tk::MouseButton::adjust:
            if (constraint_area)
                pick(PickMode::Inspect);
            else
                network->find_node(window, display, window, maingc, event.x, event.y);
            break;
        case tk::MouseButton::menu:
            if (constraint_area) pick(PickMode::Explain);
            break;
        default:
            break;
        }
    } else if (event.kind == tk::CanvasEvent::release && event.button == tk::MouseButton::adjust) {
        frame->set_footer_left("");
    }
}
