/*
 * Connects an FLTK child window to procedures set by its owner. Both FLTK's draw() and the owner's
 * repaint_now() lead to the repaint procedure. handle() turns mouse input into CanvasEvents by way
 * of send() and send_wheel(), and resize() reports a new size through the same event procedure.
 * Mouse input that is not taken goes on to Fl_Window.
 */
#include "toolkit/canvas.h"

#include "toolkit/help.h"

#include "toolkit/frame.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace tk {

Canvas::Canvas(Frame& frame) : Fl_Window(0, 0, frame.w(), frame.h()) {
    // Fl_Window's constructor makes the canvas the current group; without end(), widgets created
    // later would become its children.
    end();
    box(FL_FLAT_BOX); // FLTK makes color() the X background, so XClearWindow clears to it
    color(FL_WHITE);
    frame.add_part(this, true);
}

Canvas::Canvas(Fl_Group& holder) : Fl_Window(holder.x(), holder.y(), holder.w(), holder.h()) {
    end();
    box(FL_FLAT_BOX);
    color(FL_WHITE);
    holder.add(this);
}

void Canvas::set_background(Fl_Color color) {
    this->color(color);
}

Window Canvas::begin_drawing() {
    if (!shown()) return 0; // make_current() on a hidden window raises an alert
    make_current();
    return fl_xid(this);
}

void Canvas::repaint_now() {
    Window window = begin_drawing();
    if (window && repaint_) repaint_(fl_display, window, w(), h());
}

void Canvas::draw() {
    if (repaint_)
        repaint_(fl_display, fl_window, w(), h());
    else
        Fl_Window::draw();
}

// Returns false without an event procedure or for a button beyond the three, so that handle()
// leaves the event to FLTK.
bool Canvas::send(CanvasEvent::Kind kind) {
    if (!event_) return false;
    MouseButton button = MouseButton::none;
    switch (Fl::event_button()) {
    case FL_LEFT_MOUSE:
        button = MouseButton::select;
        break;
    case FL_MIDDLE_MOUSE:
        button = MouseButton::adjust;
        break;
    case FL_RIGHT_MOUSE:
        button = MouseButton::menu;
        break;
    default:
        return false;
    }
    event_(CanvasEvent{kind, button, Fl::event_x(), Fl::event_y()});
    return true;
}

bool Canvas::send_wheel() {
    if (!event_) return false;
    CanvasEvent wheel{CanvasEvent::wheel, MouseButton::none, Fl::event_x(), Fl::event_y()};
    wheel.wheel_dx = Fl::event_dx();
    wheel.wheel_dy = Fl::event_dy();
    wheel.ctrl = Fl::event_state(FL_CTRL) != 0;
    wheel.shift = Fl::event_state(FL_SHIFT) != 0;
    event_(wheel);
    return true;
}

int Canvas::handle(int event) {
    const bool help_key = Fl::event_key() == FL_F + 1 || Fl::event_key() == FL_Help;
    // Keys reach the canvas with positions relative to one window or another: the pointer is
    // compared on the screen.
    const int px = Fl::event_x_root() - x_root(), py = Fl::event_y_root() - y_root();
    const bool inside = shown() && px >= 0 && px < w() && py >= 0 && py < h();
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && help_key && inside) {
        // The key for the place under the pointer wins, then the canvas's own key; if both are
        // empty, the event goes on to the switch below.
        std::string key = help_key_at_ ? help_key_at_(px, py) : "";
        if (key.empty()) key = help_key_;
        if (!key.empty()) {
            help_show(key);
            return 1;
        }
    }
    switch (event) {
    case FL_MOUSEWHEEL:
        return send_wheel() ? 1 : Fl_Window::handle(event);
    case FL_PUSH:
        return send(CanvasEvent::press) ? 1 : Fl_Window::handle(event);
    case FL_RELEASE:
        return send(CanvasEvent::release) ? 1 : Fl_Window::handle(event);
    default:
        return Fl_Window::handle(event);
    }
}

void Canvas::resize(int x, int y, int w, int h) {
    // Compared before Fl_Window::resize() overwrites the old size. A mere move sends no event, and
    // the event procedure already finds the new size in paint_width() and paint_height().
    bool resized = w != this->w() || h != this->h();
    Fl_Window::resize(x, y, w, h);
    if (resized && event_) event_(CanvasEvent{CanvasEvent::resize, MouseButton::none, 0, 0});
}

} // namespace tk
