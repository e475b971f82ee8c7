// A canvas: a single-buffered child window (a real X window, the "paint window") that takes the
// height of its frame that the other parts leave. The caller draws into it with plain Xlib:
// from the repaint procedure, which draw() calls, or at any time after begin_drawing().
//
// Mouse presses and releases of SELECT (left), ADJUST (middle) and MENU (right), turns of the
// mouse wheel, and resizes of the paint window, reach the event procedure.
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <X11/Xlib.h>

#include <functional>
#include <string>

namespace tk {

class Frame;

enum class MouseButton { none, select, adjust, menu };

struct CanvasEvent {
    enum Kind { press, release, resize, wheel };
    Kind kind;          // what happened
    MouseButton button; // press and release: which button
    int x, y;           // pointer in the paint window
    // wheel: notches turned, down (or right) positive, and the modifier keys held
    int wheel_dx = 0;
    int wheel_dy = 0;
    bool ctrl = false;
    bool shift = false;
};

class Canvas : public Fl_Window {
  public:
    using Repaint = std::function<void(Display* display, Window window, int width, int height)>;
    using Event = std::function<void(const CanvasEvent& event)>;

    // Building: the canvas becomes the frame's stretching part.
    explicit Canvas(Frame& frame);
    // Or a canvas inside a holder that places it (a scrolled canvas).
    explicit Canvas(Fl_Group& holder);
    void set_background(Fl_Color color); // before the first show; X clears to it
    void on_repaint(Repaint repaint) { repaint_ = std::move(repaint); }
    void on_event(Event event) { event_ = std::move(event); }
    // Spot help: F1 (or the Help key) over the canvas shows the key's text.
    void set_help(const std::string& key) { help_key_ = key; }
    // A key of its own for a place of the canvas (a node under the pointer); "" keeps the
    // canvas's key.
    void set_help_at(std::function<std::string(int x, int y)> key_at) {
        help_key_at_ = std::move(key_at);
    }

    // Paint window:
    int paint_width() const { return w(); }
    int paint_height() const { return h(); }
    // Makes the paint window current for drawing outside draw() and returns its X id; returns
    // 0, and draws nothing, while the canvas is not shown (the id changes at each show).
    Window begin_drawing();
    // Calls the repaint procedure at once, when shown.
    void repaint_now();

    // FLTK:
    void draw() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

  private:
    bool send(CanvasEvent::Kind kind);
    bool send_wheel();

    Repaint repaint_;                                      // draws the whole paint window
    Event event_;                                          // gets mouse and resize events
    std::string help_key_;                                 // spot-help key, may be empty
    std::function<std::string(int x, int y)> help_key_at_; // a key by place, or ""
};

} // namespace tk
