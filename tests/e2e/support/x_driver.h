// Drives programs from outside, as a person does: finds their windows by title on the X
// server, moves the pointer, presses buttons and keys through the XTEST extension, and reads
// pixels back. Xvfb runs without a window manager: clicking does not raise a window and keys go
// to the window under the pointer, so callers raise the window they act on first.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace e2e {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0; // in root coordinates, or relative to a window
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class XDriver {
  public:
    // Connecting (to $DISPLAY; ok() says whether that worked):
    XDriver();
    ~XDriver();
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;
    bool ok() const { return display_ != nullptr; }

    // Windows: shown top-level windows, found by their exact title. Under a window manager
    // they lie inside its frames: the programs' own windows are found there too.
    Window find(const std::string& title) const; // 0 when none is shown
    Window wait_for(const std::string& title, double seconds = 20) const;
    // A shown notice (any title: its class is "vorix-notice"), 0 after `seconds`.
    Window wait_for_notice(double seconds = 20) const;
    std::vector<Window> client_windows() const; // shown top-level windows of the programs
    bool wait_until_gone(Window window, double seconds = 20) const;
    // A pop-up menu: a shown override-redirect top-level window larger than 1 x 1.
    Window wait_for_popup(double seconds = 10) const;
    std::vector<Window> children(Window window) const; // sub-windows, bottom to top
    Window largest_child(Window window) const;         // a frame's canvas, say
    Window root() const;
    std::string title_of(Window window) const;
    bool viewable(Window window) const;
    Rect geometry(Window window) const; // on the screen
    void raise(Window window);
    void move(Window window, int x, int y);
    // Asks for a new size as a user's drag does: through the window manager when one runs,
    // which keeps to the window's size hints. Waits until the size changed (or 5 s passed).
    void resize(Window window, int width, int height);
    // The size hints the window gives the window manager: whether min = max (fixed).
    bool size_fixed(Window window) const;

    // Pointer, relative to a window's top left corner (button 1 SELECT, 2 ADJUST, 3 MENU):
    void point(Window window, int x, int y);
    void click(Window window, int x, int y, int button = 1);
    void press(Window window, int x, int y, int button);
    void release(int button);
    // A click (or a turn of the wheel: buttons 4 and 5) with a modifier ("Control_L") held.
    void click_with(const std::string& modifier, Window window, int x, int y, int button);

    // Keys (the window under the pointer takes them):
    void type(const std::string& text); // printable ASCII
    void key(const std::string& keysym_name);
    // A key pressed while a modifier ("Control_L", say) is held down.
    void chord(const std::string& modifier, const std::string& keysym_name);

    // What a window manager sends when its close button is pressed: WM_DELETE_WINDOW.
    void close(Window window);

    // Pixels of a rectangle relative to a window:
    int count_pixels(Window window, Rect area, Rgb colour) const;
    // Waits until at least `least` pixels of a colour show in the area: the program has
    // drawn what a person would look at before acting.
    bool wait_for_pixels(Window window, Rect area, Rgb colour, int least = 1,
                         double seconds = 20) const;
    // Bounding boxes of the 4-connected blobs of a colour, left to right, top to bottom.
    std::vector<Rect> blobs(Window window, Rect area, Rgb colour) const;
    // A PNG of the window as it shows on the screen (for artefacts; returns success).
    bool screenshot(Window window, const std::string& path) const;

    // Lets the server and the clients catch up (a short pause after synthetic input).
    void settle(double seconds = 0.05) const;

  private:
    void key_with_shift(unsigned long keysym);

    Display* display_ = nullptr;
};

// Polls `condition` every 20 ms until it holds or `seconds` pass; returns whether it held.
template <class Condition> bool wait_until(Condition condition, double seconds = 20);
void sleep_seconds(double seconds);
double now_seconds();

template <class Condition> bool wait_until(Condition condition, double seconds) {
    double end = now_seconds() + seconds;
    for (;;) {
        if (condition()) return true;
        if (now_seconds() > end) return false;
        sleep_seconds(0.02);
    }
}

} // namespace e2e
