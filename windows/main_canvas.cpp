// The main canvas: the title screen while nothing is loaded, the network view once a problem
// is; full repaints, the incremental redraw after a cycle, and the mouse picking, all on the
// part of the (zoomed) virtual canvas that the window shows.
#include "windows/application.h"

#include <FL/x.H>

#include <algorithm>
#include <cstring>

#include "display/layout.h"
#include "display/named_explanation.h"
#include "display/network_view.h"
#include "display/picking.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "toolkit/canvas.h"
#include "windows/canvas_zoom.h"
#include "toolkit/frame.h"

namespace {

// Picking's findings go to the main window's left footer and the explanation window.
class PicksToWindows : public PickReporter {
  public:
    explicit PicksToWindows(VorixApp& app) : app_(app) {}
    void show_footer_line(const char* line) override {
        if (app_.frame) app_.frame->set_footer_left(line);
    }
    void show_explanation(const char* text) override {
        app_.explanation_window->show_expl_message(text);
    }
    std::string label_name(unsigned variable, unsigned value) const override {
        const LabelNames* names = app_.model_names();
        return names ? names->variable(variable) + " = " + names->value(variable, value) : "";
    }
    const LabelNames* names() const override { return app_.model_names(); }

  private:
    VorixApp& app_;
};

// Finds out whether a pick hit a node, showing nothing.
class SilentPicks : public PickReporter {
  public:
    bool hit = false;
    void show_footer_line(const char*) override { hit = true; }
    void show_explanation(const char*) override { hit = true; }
};

// The whole paint window as a view; FLTK knows the size of every one of ours (the server may
// not have it yet).
CanvasView paint_window_view(Display* display, Window paint_window) {
    if (Fl_Window* found = fl_find(paint_window)) return CanvasView::whole(found->w(), found->h());
    return read_canvas_view(display, paint_window);
}

void draw_text(const Surface& s, int font, Colour colour, int x, int y, const char* text) {
    if (XFontStruct* handle = s.style.fonts[font]) XSetFont(s.display, s.gc, handle->fid);
    XSetForeground(s.display, s.gc, s.style.colors[colour]);
    XDrawString(s.display, s.drawable, s.gc, s.x(x), s.y(y), text,
                static_cast<int>(std::strlen(text)));
}

void draw_band_titles(const Surface& s) {
    const double m = s.view.zoom; // the titles keep their place in the magnified picture
    draw_text(s, 2, Colour::blue, trunc_px(40 * m), trunc_px(30 * m), "Constraint Nodes");
    draw_text(s, 2, Colour::blue, trunc_px(40 * m), trunc_px(165 * m), "Label Nodes");
    XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
}

void draw_title_screen(const Surface& s) {
    struct TitleLine {
        const char* text;
        int font;
        Colour colour;
        int x, y;
    };
    const TitleLine lines[] = {
        {"VORIX Demonstration Program", 1, Colour::blue, 180, 200},
        {"A connectionist network that solves constraint satisfaction problems, version 1.0", 0,
         Colour::black, 200, 240},
        {"Contact: the VORIX team, vorix@example.org", 0, Colour::black, 200, 260},
        {"How to get it started:", 4, Colour::blue, 150, 410},
        {"1. Choose File > Open. A pop-up window appears.", 4, Colour::red, 150, 450},
        {"2. Double-click SELECT on the directory that contains the CSP file you want to open", 4,
         Colour::red, 150, 470},
        {"3. Double-click SELECT on the name of the CSP file", 4, Colour::red, 150, 490},
        {"4. Use the buttons Run, Step, Pause, and Restart of the Control Bar to run the network",
         4, Colour::red, 150, 510},
    };
    for (const TitleLine& line : lines)
        draw_text(s, line.font, line.colour, line.x, line.y, line.text);
    XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
}

} // namespace

// A zoom magnifies the whole network view (display/layout.h): the point scaled is the same
// point of the picture, which the viewport keeps under the pointer by itself.
PictureMap VorixApp::network_picture_map() const {
    return {};
}

void VorixApp::zoom_main_view(int steps) {
    sync_area(main_view, *canvas_holder);
    // From the keyboard: about the middle of what the window shows.
    const CanvasView view = main_view.view();
    if (zoom_keeping_point(main_view, steps, view.visible_width / 2, view.visible_height / 2,
                           network_picture_map()))
        main_view_changed();
}

void VorixApp::repaint_proc(tk::Canvas*, Window, Display* display, Window xwin) {
    XClearWindow(display, xwin);
    draw_main_canvas(display, xwin, main_canvas_view());
}

void VorixApp::draw_main_canvas(Display* display, unsigned long drawable, const CanvasView& view) {
    const Surface s{display, drawable, maingc, view, view_style};
    if (XFontStruct* font = view_style.fonts[2]) XSetFont(display, maingc, font->fid);
    // The double frame runs round the whole virtual canvas.
    XSetForeground(display, maingc, s.style.colors[Colour::green]);
    XDrawRectangle(display, drawable, maingc, s.x(5), s.y(5), view.width - 10, view.height - 10);
    XDrawRectangle(display, drawable, maingc, s.x(7), s.y(7), view.width - 14, view.height - 14);
    if (network && network->loaded) {
        draw_band_titles(s);
        draw_constraint_nodes(*network, s);
        draw_label_nodes(*network, s);
    } else {
        draw_title_screen(s);
    }
}

void VorixApp::update_proc(tk::Canvas*, Window, Display* display, Window xwin) {
    const Surface s{display, xwin, maingc, main_canvas_view(), view_style};
    if (XFontStruct* font = view_style.fonts[2]) XSetFont(display, maingc, font->fid);
    if (network && network->loaded) {
        draw_band_titles(s);
        draw_changed_constraint_nodes(*network, s);
        draw_changed_label_nodes(*network, s);
    } else {
        draw_title_screen(s);
    }
}

void VorixApp::repaint_canvas() {
    canvas->repaint_now();
}

void VorixApp::update_canvas() {
    const Window window = canvas->begin_drawing();
    if (window) update_proc(canvas, window, fl_display, window);
}

void VorixApp::display_title(Window paint_window, Display* display, Window xwin) {
    draw_title_screen(
        Surface{display, xwin, maingc, paint_window_view(display, paint_window), view_style});
}

// F1 over a label or a constraint node shows the help of that kind of node; elsewhere the
// network view's own.
std::string VorixApp::help_key_at(int x, int y) {
    if (!network || !network->loaded) return "";
    const Window window = canvas->begin_drawing();
    if (!window) return "";
    const Surface surface{fl_display, window, maingc, main_canvas_view(), view_style};
    SilentPicks picks;
    if (in_constraint_area(surface.view, y)) {
        pick_constraint(*network, surface, x, y, PickMode::Inspect, picks);
        return picks.hit ? "vorix:Constraint Node" : "";
    }
    pick_label(*network, surface.view, x, y, picks);
    return picks.hit ? "vorix:Label Node" : "";
}

void VorixApp::event_proc(const tk::CanvasEvent& event) {
    // Zoom and scroll work with or without a problem; picking needs one.
    if (event.kind == tk::CanvasEvent::resize) {
        main_view_changed();
        return;
    }
    if (event.kind == tk::CanvasEvent::wheel) {
        if (wheel_moves_view(main_view, event, network_picture_map())) main_view_changed();
        return;
    }
    if (!network || !network->loaded) return;
    const Window window = canvas->begin_drawing();
    if (!window) return;
    const Surface surface{fl_display, window, maingc, main_canvas_view(), view_style};
    PicksToWindows reporter(*this);
    const bool constraint_area = in_constraint_area(surface.view, event.y);
    auto pick = [&](PickMode mode) {
        return pick_constraint(*network, surface, event.x, event.y, mode, reporter);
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
                pick_label(*network, surface.view, event.x, event.y, reporter);
            break;
        case tk::MouseButton::menu:
            if (constraint_area) pick(PickMode::Explain);
            break;
        default:
            break;
        }
    } else if (event.kind == tk::CanvasEvent::release && event.button == tk::MouseButton::adjust) {
        // The inspection line goes; what the status line said before it comes back.
        frame->set_footer_left(status_line);
    }
}
