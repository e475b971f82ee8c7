// Helpers for tests of windows under Xvfb: showing and waiting, pumping events, reading
// pixels back, and simulated input (through the widgets' handlers or through XTest).
// Link the target wintk_testing; include "tests/toolkit/support/gui_testing.h".
// Include <gtest/gtest.h> before any toolkit header: Xlib defines None and Bool as macros.
#pragma once

#include "toolkit/display.h"

#include <FL/Fl_Window.H>

#include <chrono>
#include <functional>
#include <string>

namespace tk {
class ScrollList;
}

// Skips a GoogleTest test when there is no display (opening one would end the process).
#define TK_SKIP_WITHOUT_DISPLAY()                                                                  \
    do {                                                                                           \
        if (!tk::display_available()) GTEST_SKIP() << "DISPLAY is not set";                        \
    } while (0)

namespace tk::testing {

// Waiting:
// The waits that fail a test say what they waited for (a GoogleTest failure) and return false.
bool wait_for_expose(Fl_Window* window, double timeout = 5.0); // false on timeout
bool show_and_wait(Fl_Window* window, double timeout = 5.0);   // show(), then wait_for_expose
// Mapped, exposed and holding the keyboard focus (set here when the rest holds); no wait.
bool ready_for_keys(Fl_Window* window);
bool wait_ready_for_keys(Fl_Window* window, double timeout = 10.0);
void pump(double seconds); // handles events that long
bool pump_until(const std::function<bool()>& done, double timeout = 5.0);

// Windows:
unsigned long read_pixel(Fl_Window* window, int x, int y); // XGetImage of one pixel
void raise(Fl_Window* window);                             // top-level window to the top

// Input through the handlers (window coordinates; button 1 left, 2 middle, 3 right):
void press(Fl_Widget* widget, int button, int x, int y);
void release(Fl_Widget* widget, int button, int x, int y);
void click(Fl_Widget* widget, int button, int x, int y);
void type_key(Fl_Widget* widget, int keysym, const std::string& text); // FL_KEYBOARD
void type_text(Fl_Widget* widget, const std::string& text);            // one key per char
void paste(Fl_Widget* widget, const std::string& text);                // FL_PASTE
void click_list_row(ScrollList& list, int row);
// A key through FLTK's dispatch (focus, shortcuts, window callback), as the user types it.
void dispatch_key(Fl_Window* window, int keysym, const std::string& text = "");
// Runs the callback of the first button below `group` with that label; false if none.
bool press_button(Fl_Group* group, const std::string& label);

// Real input through XTest (the pointer moves there first; keys wait until the window is
// ready for them, and are not sent, with a failure, when it never is):
void xtest_button(Fl_Window* window, int button, int x, int y, bool down);
void xtest_click(Fl_Window* window, int button, int x, int y);
void xtest_key(Fl_Window* window, int x, int y, unsigned long keysym); // X keysym, e.g. XK_F1
// A key pressed while a modifier (XK_Control_L, say) is held down.
void xtest_chord(Fl_Window* window, int x, int y, unsigned long modifier, unsigned long keysym);
// What a window manager sends when its close button is pressed: WM_DELETE_WINDOW.
void close_through_window_manager(Fl_Window* window);

// A key for the modal window (a notice) that a blocking call is about to show: typed through
// XTest once the window is mapped and focused, typed again should the window still be up
// a few seconds later (a key lost under load), and, should it still be up after `timeout`
// seconds, the window's button `fallback` is pressed so that the blocking call returns and
// the test fails naming the key it waited to see answered. Make one per modal window.
class KeyForModal {
  public:
    KeyForModal(unsigned long keysym, std::string fallback, double timeout = 30);
    ~KeyForModal();
    KeyForModal(const KeyForModal&) = delete;
    KeyForModal& operator=(const KeyForModal&) = delete;

  private:
    static void tick(void* data);
    unsigned long keysym_;
    std::string fallback_;
    std::chrono::steady_clock::time_point deadline_, sent_at_;
    Fl_Window* sent_to_ = nullptr;
};

} // namespace tk::testing
