// Fl_X (the state behind wait_for_expose) is only declared for FLTK's internals.
#define FL_INTERNALS
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "tests/toolkit/support/x_events.h"

#include "toolkit/display.h"
#include "toolkit/scroll_list.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/x.H>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <utility>

namespace tk::testing {

namespace {
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The condition is tested before the first wait, so one that already holds returns true without
// handling an event, even with a timeout of 0. A single wait lasts at most 10 ms, so a condition
// that changes without an FLTK event is still noticed soon, and the last wait is cut to the time
// left.
bool pump_until(const std::function<bool()>& done, double timeout) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        double left = timeout - seconds_since(start);
        if (left <= 0) return false;
        Fl::wait(left < 0.01 ? left : 0.01);
    }
    return true;
}

// Fl::wait returns as soon as it has handled something, so the time left is worked out again after
// each call. A length of zero or less handles nothing.
void pump(double seconds) {
    auto start = std::chrono::steady_clock::now();
    for (double left = seconds; left > 0; left = seconds - seconds_since(start))
        Fl::wait(left);
}

namespace {
std::string name_of(Fl_Window* window) {
    return window->label() ? std::string("\"") + window->label() + "\"" : "without a title";
}
} // namespace

bool wait_for_expose(Fl_Window* window, double timeout) {
    bool exposed = pump_until(
        [window] {
            // Fl_X::i gives null until the window has been created on the server, hence the test
            // before its flag is read.
            Fl_X* x = Fl_X::i(window);
            return window->shown() && x && !x->wait_for_expose;
        },
        timeout);
    // These steps run after a timeout too. The flush draws what is damaged, XSync waits until the
    // server has carried it out, and the zero wait handles what has arrived by then without
    // blocking.
    Fl::flush();
    XSync(fl_display, False);
    Fl::wait(0.0);
    if (!exposed)
        ADD_FAILURE() << "the window " << name_of(window) << " was not shown and exposed within "
                      << timeout << " s";
    return exposed;
}

// Besides answering, this takes the keyboard focus for the window. The checks come first because
// the X server refuses the focus to a window that is not viewable with a BadMatch error.
bool ready_for_keys(Fl_Window* window) {
    Fl_X* x = Fl_X::i(window);
    if (!window->shown() || !x || x->wait_for_expose) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(fl_display, fl_xid(window), &attributes) ||
        attributes.map_state != IsViewable)
        return false;
    // Without a window manager the keyboard follows the pointer; the focus is set outright
    // so that a key never lands on the root or on a window not yet mapped.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(fl_display, &focus, &revert);
    if (focus != fl_xid(window)) {
        XSetInputFocus(fl_display, fl_xid(window), RevertToPointerRoot, CurrentTime);
        XSync(fl_display, False);
        // Setting the focus is only a request, so the result rests on what the server reports
        // afterwards and not on the call having been made.
        XGetInputFocus(fl_display, &focus, &revert);
    }
    return focus == fl_xid(window);
}

bool wait_ready_for_keys(Fl_Window* window, double timeout) {
    if (pump_until([window] { return ready_for_keys(window); }, timeout)) return true;
    ADD_FAILURE() << "the window " << name_of(window) << " was not mapped and focused within "
                  << timeout << " s, so no key was sent to it";
    return false;
}

bool show_and_wait(Fl_Window* window, double timeout) {
    window->show();
    return wait_for_expose(window, timeout);
}

// Pending drawing is flushed and synced first so that the pixel shows the current state. The
// result is the server's pixel value, to be compared with other pixel values; ~0UL means that no
// image came back.
unsigned long read_pixel(Fl_Window* window, int x, int y) {
    Fl::flush();
    XSync(fl_display, False);
    XImage* image = XGetImage(fl_display, fl_xid(window), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0UL;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

void raise(Fl_Window* window) {
    XRaiseWindow(fl_display, fl_xid(window));
    XSync(fl_display, False);
    pump(0.05);
}

// Widget handlers read the event from FLTK's static fields, so a simulated event is made by
// filling them in. Zero in e_clicks marks a single click, not the second of a double click.
static void set_pointer(int button, int x, int y) {
    Fl::e_keysym = FL_Button + button;
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_clicks = 0;
    Fl::e_is_click = 1;
}

// The widget's handler is called directly, so FLTK does not choose the receiver by pointer
// position. The button's bit is set in the state during a push and is already clear in release().
void press(Fl_Widget* widget, int button, int x, int y) {
    set_pointer(button, x, y);
    Fl::e_state = FL_BUTTON(button);
    widget->handle(FL_PUSH);
}

void release(Fl_Widget* widget, int button, int x, int y) {
    set_pointer(button, x, y);
    Fl::e_state = 0;
    widget->handle(FL_RELEASE);
}

void click(Fl_Widget* widget, int button, int x, int y) {
    press(widget, button, x, y);
    release(widget, button, x, y);
}

// FLTK wants a non-const pointer that stays valid while the handler runs, so the text is copied.
// Afterwards e_text is set to a literal, or it would point into the destroyed copy.
void type_key(Fl_Widget* widget, int keysym, const std::string& text) {
    std::string copy = text;
    Fl::e_keysym = keysym;
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>(copy.c_str());
    Fl::e_length = static_cast<int>(copy.size());
    widget->handle(FL_KEYBOARD);
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
}

void type_text(Fl_Widget* widget, const std::string& text) {
    // The cast keeps bytes above 0x7f positive as keysyms: 0xe9 is sent as 233, not as -23 where
    // char is signed. A UTF-8 character of several bytes becomes several keys.
    for (char c : text)
        type_key(widget, static_cast<unsigned char>(c), std::string(1, c));
}

// The text goes to the handler through the event fields; the clipboard is not touched.
void paste(Fl_Widget* widget, const std::string& text) {
    std::string copy = text;
    Fl::e_text = const_cast<char*>(copy.c_str());
    Fl::e_length = static_cast<int>(copy.size());
    widget->handle(FL_PASTE);
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
}

void click_list_row(ScrollList& list, int row) {
    Fl_Widget* browser = list.browser();
    click(browser, 1, browser->x() + browser->w() / 2, list.row_middle_y(row));
}

void dispatch_key(Fl_Window* window, int keysym, const std::string& text) {
    std::string copy = text;
    Fl::e_keysym = keysym;
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>(copy.c_str());
    Fl::e_length = static_cast<int>(copy.size());
    Fl::handle(FL_KEYBOARD, window);
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
}

// The search goes depth first: the contents of a child group are tried before the next child, and
// the first match ends it. The callback is run without any push or release event.
bool press_button(Fl_Group* group, const std::string& label) {
    for (int i = 0; i < group->children(); i++) {
        Fl_Widget* child = group->child(i);
        if (Fl_Group* inner = child->as_group())
            if (press_button(inner, label)) return true;
        Fl_Button* button = dynamic_cast<Fl_Button*>(child);
        // The whole label must match, including case and any shortcut mark in it.
        if (button && button->label() && label == button->label()) {
            button->do_callback();
            return true;
        }
    }
    return false;
}

// XTest works in root window coordinates, so the window's are translated first. Nothing is synced
// here; the callers do that after adding their own event.
static void move_pointer(Fl_Window* window, int x, int y) {
    int root_x = 0, root_y = 0;
    Window child;
    XTranslateCoordinates(fl_display, fl_xid(window), RootWindow(fl_display, fl_screen), x, y,
                          &root_x, &root_y, &child);
    XTestFakeMotionEvent(fl_display, fl_screen, root_x, root_y, CurrentTime);
}

// The motion is queued before the button event because the server reports a button at the
// pointer's current place. After the sync, the pump gives FLTK time to handle both.
void xtest_button(Fl_Window* window, int button, int x, int y, bool down) {
    move_pointer(window, x, y);
    XTestFakeButtonEvent(fl_display, button, down ? True : False, CurrentTime);
    XSync(fl_display, False);
    pump(0.05);
}

void xtest_key(Fl_Window* window, int x, int y, unsigned long keysym) {
    if (!wait_ready_for_keys(window)) return;
    move_pointer(window, x, y);
    KeyCode code = XKeysymToKeycode(fl_display, keysym);
    XTestFakeKeyEvent(fl_display, code, True, CurrentTime);
    XTestFakeKeyEvent(fl_display, code, False, CurrentTime);
    XSync(fl_display, False);
    pump(0.05);
}

void xtest_chord(Fl_Window* window, int x, int y, unsigned long modifier, unsigned long keysym) {
    if (!wait_ready_for_keys(window)) return;
    move_pointer(window, x, y);
    press_chord(fl_display, modifier, keysym);
    pump(0.05);
}

void close_through_window_manager(Fl_Window* window) {
    send_window_manager_close(fl_display, fl_xid(window));
    pump(0.05);
}

// The time limit runs from construction, not from the window's appearance. Make the object before
// the blocking call; its timer then ticks inside the event loop which that call runs.
KeyForModal::KeyForModal(unsigned long keysym, std::string fallback, double timeout)
    : keysym_(keysym), fallback_(std::move(fallback)),
      deadline_(std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(timeout))) {
    Fl::add_timeout(0.02, tick, this);
}

// The timeout is matched by function and object, so no later tick reaches this object once
// destroyed, while others of its kind keep theirs.
KeyForModal::~KeyForModal() {
    Fl::remove_timeout(tick, this);
}

// Each tick either ends the series by returning early or asks for the next one at the bottom.
void KeyForModal::tick(void* data) {
    auto* self = static_cast<KeyForModal*>(data);
    Fl_Window* top = Fl::modal();
    const auto now = std::chrono::steady_clock::now();
    // Once the key was sent, no modal window or a different one counts as the answer. The series
    // stops there, so the key cannot go to a following window.
    if (self->sent_to_ && top != self->sent_to_) return; // answered: the window went
    if (now > self->deadline_) {
        const bool ready = top && ready_for_keys(top);
        ADD_FAILURE() << "no answer to the key " << XKeysymToString(self->keysym_) << " within "
                      << "the time limit: "
                      << (!top     ? "no modal window came"
                          : !ready ? "the modal window was never mapped and focused"
                                   : "the key did not reach the modal window");
        if (top) press_button(top, self->fallback_);
        return;
    }
    // The first key goes out as soon as the window is ready, and a repeat needs more than 5 s
    // since the last. Sent at 0.1 s, it is sent again just after 5.1 s if the window is still up.
    if (top && ready_for_keys(top) &&
        (!self->sent_to_ || now - self->sent_at_ > std::chrono::seconds(5))) {
        self->sent_to_ = top;
        self->sent_at_ = now;
        KeyCode code = XKeysymToKeycode(fl_display, self->keysym_);
        XTestFakeKeyEvent(fl_display, code, True, CurrentTime);
        XTestFakeKeyEvent(fl_display, code, False, CurrentTime);
        // No pump follows, as the tick already runs inside an event loop, which will receive the
        // key.
        XSync(fl_display, False);
    }
    Fl::repeat_timeout(0.02, tick, data);
}

void xtest_click(Fl_Window* window, int button, int x, int y) {
    xtest_button(window, button, x, y, true);
    xtest_button(window, button, x, y, false);
}

} // namespace tk::testing
