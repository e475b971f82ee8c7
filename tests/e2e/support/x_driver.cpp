/*
 * Acts as an outside X client: it finds windows by walking the server's window tree, sends input
 * through XTEST and judges results by reading attributes and pixels back. Methods taking a window
 * use its own coordinates, which geometry() lets them turn into screen positions at the moment of
 * use. Programs react in their own time, so the waiting methods poll a fresh query with
 * wait_until, and input methods end with an XSync and a short pause. All of them share one display
 * connection, which must be open, so callers check ok() first.
 */
#include "tests/e2e/support/x_driver.h"
#include "tests/toolkit/support/x_events.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {

// The steady clock does not jump when the system time is set, so the deadlines of wait_until hold.
double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleep_seconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

namespace {
// A window may vanish between listing and asking; such errors are expected, not fatal.
int ignore_errors(Display*, XErrorEvent*) {
    // Xlib ignores the value; what counts is returning at all, since its default handler ends the
    // process.
    return 0;
}
} // namespace

// A missing server and a missing XTEST extension both leave display_ null, so ok() covers the two
// cases. The error handler applies to the whole process, not just this connection.
XDriver::XDriver() {
    display_ = XOpenDisplay(nullptr);
    XSetErrorHandler(ignore_errors);
    int event_base, error_base, major, minor;
    if (display_ && !XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XDriver::~XDriver() {
    if (display_) XCloseDisplay(display_);
}

std::string XDriver::title_of(Window window) const {
    char* name = nullptr;
    std::string title;
    // The title is copied before Xlib's buffer is freed; a window without a name gives "".
    if (XFetchName(display_, window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

bool XDriver::viewable(Window window) const {
    XWindowAttributes attributes;
    // A window that went away answers with an error, which the driver ignores.
    if (!XGetWindowAttributes(display_, window, &attributes)) return false;
    // IsViewable also requires every ancestor to be mapped, so a mapped window inside a hidden
    // frame does not count.
    return attributes.map_state == IsViewable;
}

namespace {

// Tells whether the window carries a class hint and, on request, copies its instance name out.
// Xlib allocates both strings, so each is freed here after the copy.
bool has_class(Display* display, Window window, std::string* instance = nullptr) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    if (instance && hint.res_name) *instance = hint.res_name;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return true;
}

} // namespace

// The programs' windows carry a class; a window manager's frames around them do not, so the
// search goes into the frames, bottom to top.
std::vector<Window> XDriver::client_windows() const {
    std::vector<Window> found;
    std::vector<Window> level = children(DefaultRootWindow(display_));
    // Looks at the root's children and at most two levels below them, enough for a client nested
    // in a frame.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window window : level) {
            if (has_class(display_, window)) {
                // A window with a class ends the descent even when it is hidden, so a program's
                // own sub-windows are not searched.
                if (viewable(window)) found.push_back(window);
            } else {
                for (Window inner : children(window))
                    next.push_back(inner);
            }
        }
        level = next;
    }
    return found;
}

Window XDriver::find(const std::string& title) const {
    std::vector<Window> top_level = client_windows();
    Window found = 0;
    // Last in the list is on top: the topmost window of a title wins.
    for (size_t i = top_level.size(); i-- > 0 && !found;)
        if (viewable(top_level[i]) && title_of(top_level[i]) == title) found = top_level[i];
    XSync(display_, False);
    return found;
}

// Later entries overwrite earlier ones, so among several notices found in one pass the last listed
// wins. The title plays no part, as the match is on the instance name.
Window XDriver::wait_for_notice(double seconds) const {
    Window notice = 0;
    wait_until(
        [&] {
            for (Window window : client_windows()) {
                std::string instance;
                if (has_class(display_, window, &instance) && instance == "vorix-notice")
                    notice = window;
            }
            return notice != 0;
        },
        seconds);
    return notice;
}

void XDriver::resize(Window window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
    // Read after the request so that a size the window manager limits can also end the wait. If
    // 100 x 100 is asked of a 300 x 200 window and the hints hold it at 200 x 150, the change from
    // the old size is enough. The test for a positive width rejects the zero Rect of a failed
    // query.
    const Rect before = geometry(window);
    wait_until(
        [&] {
            const Rect now = geometry(window);
            return (now.w == width && now.h == height) ||
                   ((now.w != before.w || now.h != before.h) && now.w > 0);
        },
        5);
    settle(0.2);
}

bool XDriver::size_fixed(Window window) const {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, window, &hints, &supplied)) return false;
    // The limits mean something only when their flags are set, so both flags are checked before
    // the numbers are compared.
    return (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
           hints.min_width == hints.max_width && hints.min_height == hints.max_height;
}

Window XDriver::wait_for(const std::string& title, double seconds) const {
    Window window = 0;
    // The assignment inside the condition keeps the last result, so a time-out returns the 0 of
    // the final search.
    wait_until([&] { return (window = find(title)) != 0; }, seconds);
    return window;
}

Window XDriver::wait_for_popup(double seconds) const {
    Window popup = 0;
    wait_until(
        [&] {
            for (Window window : children(DefaultRootWindow(display_))) {
                XWindowAttributes attributes;
                // A window may be destroyed after it was listed; it is skipped and the scan goes
                // on.
                if (!XGetWindowAttributes(display_, window, &attributes)) continue;
                // Menus set override_redirect to bypass the window manager, which keeps them
                // direct children of the root. The list runs bottom to top, so the topmost match
                // is kept.
                if (attributes.override_redirect && attributes.map_state == IsViewable &&
                    attributes.width > 1 && attributes.height > 1)
                    popup = window;
            }
            return popup != 0;
        },
        seconds);
    return popup;
}

std::vector<Window> XDriver::children(Window window) const {
    Window root_return, parent, *list = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    // A failed query, as for a window already destroyed, gives an empty list just like a window
    // without children.
    if (XQueryTree(display_, window, &root_return, &parent, &list, &count)) {
        found.assign(list, list + count);
        if (list) XFree(list);
    }
    XSync(display_, False);
    return found;
}

Window XDriver::largest_child(Window window) const {
    Window largest = 0;
    long largest_area = 0;
    for (Window child : children(window)) {
        Rect rect = geometry(child);
        long area = static_cast<long>(rect.w) * rect.h;
        // The strict comparison keeps the lower window when two areas are equal, and hidden
        // children are passed over.
        if (viewable(child) && area > largest_area) largest = child, largest_area = area;
    }
    return largest;
}

Window XDriver::root() const {
    return DefaultRootWindow(display_);
}

bool XDriver::wait_until_gone(Window window, double seconds) const {
    return wait_until(
        [&] {
            // A failed attribute query counts as not viewable, so this ends for a destroyed window
            // as well as for an unmapped one.
            bool shown = viewable(window);
            XSync(display_, False);
            return !shown;
        },
        seconds);
}

Rect XDriver::geometry(Window window) const {
    XWindowAttributes attributes;
    Rect rect;
    // The caller gets an all-zero Rect when the window is gone.
    if (!XGetWindowAttributes(display_, window, &attributes)) return rect;
    Window child;
    // The attributes give a position relative to the parent, which may be a frame; translating the
    // window's origin gives its place on the screen.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &rect.x, &rect.y,
                          &child);
    rect.w = attributes.width;
    rect.h = attributes.height;
    return rect;
}

void XDriver::raise(Window window) {
    XRaiseWindow(display_, window);
    XSync(display_, False);
}

void XDriver::move(Window window, int x, int y) {
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
    // The client learns its new place through a ConfigureNotify; wait until the server has it.
    wait_until(
        [&] {
            Rect rect = geometry(window);
            return rect.x == x && rect.y == y;
        },
        5);
}

void XDriver::point(Window window, int x, int y) {
    Rect at = geometry(window);
    // XTEST moves the pointer in screen coordinates, so the window's current corner is added each
    // time and a window moved in between is still hit.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), at.x + x, at.y + y, CurrentTime);
    XSync(display_, False);
    settle(0.03);
}

void XDriver::press(Window window, int x, int y, int button) {
    point(window, x, y);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XSync(display_, False);
    settle(0.03);
}

void XDriver::release(int button) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
    settle(0.03);
}

void XDriver::click(Window window, int x, int y, int button) {
    press(window, x, y, button);
    release(button);
}

void XDriver::click_with(const std::string& modifier, Window window, int x, int y, int button) {
    point(window, x, y);
    // The keycode is 0 when no key carries the modifier; the click is then sent without it.
    const KeyCode held = XKeysymToKeycode(display_, XStringToKeysym(modifier.c_str()));
    if (held) XTestFakeKeyEvent(display_, held, True, CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    // Released only after both button events, so that press and release alike carry the modifier.
    if (held) XTestFakeKeyEvent(display_, held, False, CurrentTime);
    XSync(display_, False);
    settle();
}

void XDriver::key_with_shift(unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display_, keysym);
    // A keysym without a key on the current keyboard is dropped silently.
    if (!code) return;
    // Characters on the shifted level of their key need Shift held.
    bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                   XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
    // For "A" the key's plain level gives "a" and its shifted level "A", so Shift goes down before
    // the key and up after it.
    KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    XSync(display_, False);
    settle(0.01);
}

void XDriver::type(const std::string& text) {
    for (char c : text) {
        char name[2] = {c, 0};
        KeySym keysym = XStringToKeysym(name);
        if (keysym == NoSymbol) {
            // Punctuation has names of its own ("period", "slash"); Latin-1 keysyms equal
            // their character codes.
            keysym = static_cast<unsigned char>(c);
        }
        key_with_shift(keysym);
    }
}

void XDriver::key(const std::string& keysym_name) {
    key_with_shift(XStringToKeysym(keysym_name.c_str()));
}

void XDriver::chord(const std::string& modifier, const std::string& keysym_name) {
    tk::testing::press_chord(display_, XStringToKeysym(modifier.c_str()),
                             XStringToKeysym(keysym_name.c_str()));
    settle(0.01);
}

void XDriver::close(Window window) {
    tk::testing::send_window_manager_close(display_, window);
    settle();
}

namespace {

// The window's pixels as 24-bit RGB values, row by row; empty when it cannot be read.
std::vector<unsigned long> read_rgb(Display* display, Window window, Rect area) {
    std::vector<unsigned long> rgb;
    // XGetImage fails for a window that is not viewable or an area reaching outside it; callers
    // see this as an empty result.
    XImage* image = XGetImage(display, window, area.x, area.y, area.w, area.h, AllPlanes, ZPixmap);
    if (!image) return rgb;
    rgb.reserve(static_cast<size_t>(area.w) * area.h);
    for (int y = 0; y < area.h; ++y)
        for (int x = 0; x < area.w; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            // Xvfb at depth 24 is TrueColor with 8 bits a channel in these masks.
            unsigned long r = (pixel & image->red_mask) >> 16;
            unsigned long g = (pixel & image->green_mask) >> 8;
            unsigned long b = pixel & image->blue_mask;
            // Packed in the same layout as packed(), so pixels compare as plain numbers: pure red
            // is 0xFF0000 in both.
            rgb.push_back(r << 16 | g << 8 | b);
        }
    XDestroyImage(image);
    return rgb;
}

unsigned long packed(Rgb colour) {
    return static_cast<unsigned long>(colour.r) << 16 | colour.g << 8 | colour.b;
}

} // namespace

int XDriver::count_pixels(Window window, Rect area, Rgb colour) const {
    std::vector<unsigned long> rgb = read_rgb(display_, window, area);
    XSync(display_, False);
    // The -1 keeps "could not be read" apart from "none of that colour".
    if (rgb.empty()) return -1;
    int n = 0;
    for (unsigned long pixel : rgb)
        if (pixel == packed(colour)) ++n;
    return n;
}

bool XDriver::wait_for_pixels(Window window, Rect area, Rgb colour, int least,
                              double seconds) const {
    // An unreadable window counts as -1, below any positive `least`, so polling simply continues.
    return wait_until([&] { return count_pixels(window, area, colour) >= least; }, seconds);
}

// Scans row by row and flood-fills from each unvisited pixel of the colour, widening a bounding
// box as it goes. Blobs are therefore ordered by their first pixel in reading order: topmost row
// first, then leftmost.
std::vector<Rect> XDriver::blobs(Window window, Rect area, Rgb colour) const {
    std::vector<unsigned long> rgb = read_rgb(display_, window, area);
    XSync(display_, False);
    std::vector<Rect> found;
    if (rgb.empty()) return found;
    std::vector<char> seen(rgb.size(), 0);
    unsigned long want = packed(colour);
    for (int y = 0; y < area.h; ++y)
        for (int x = 0; x < area.w; ++x) {
            size_t start = static_cast<size_t>(y) * area.w + x;
            if (seen[start] || rgb[start] != want) continue;
            int left = x, right = x, top = y, bottom = y;
            std::vector<size_t> todo{start};
            // Pixels are marked when they are queued, not when they are taken out, so none enters
            // the list twice.
            seen[start] = 1;
            while (!todo.empty()) {
                size_t at = todo.back();
                todo.pop_back();
                int px = static_cast<int>(at % area.w), py = static_cast<int>(at / area.w);
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
                const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    int nx = px + dx[k], ny = py + dy[k];
                    // Without the column test, the left neighbour of column 0 would be the last
                    // pixel of the row above.
                    if (nx < 0 || ny < 0 || nx >= area.w || ny >= area.h) continue;
                    size_t next = static_cast<size_t>(ny) * area.w + nx;
                    if (seen[next] || rgb[next] != want) continue;
                    seen[next] = 1;
                    todo.push_back(next);
                }
            }
            // Edges are inclusive, hence the + 1: in an area starting at y = 175, rows 10 to 19
            // give y = 185 and h = 10. Adding the area's corner makes the box relative to the
            // window, ready for press() or click().
            found.push_back({area.x + left, area.y + top, right - left + 1, bottom - top + 1});
        }
    return found;
}

bool XDriver::screenshot(Window window, const std::string& path) const {
    char command[512];
    std::snprintf(command, sizeof command, "import -window 0x%lx '%s' 2>/dev/null",
                  static_cast<unsigned long>(window), path.c_str());
    // Success is the import program's exit status alone, as its messages are discarded.
    return std::system(command) == 0;
}

void XDriver::settle(double seconds) const {
    // XSync waits until the server has handled the requests, not until the programs have reacted;
    // the sleep gives them time for that.
    XSync(display_, False);
    sleep_seconds(seconds);
}

} // namespace e2e
