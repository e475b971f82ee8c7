// X events a person causes, sent straight to the server; shared by the in-process GUI tests
// and the end-to-end driver. Xvfb runs without a window manager, so its close message is sent
// here as one would.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tk::testing {

// A key pressed and let go while a modifier key (XK_Control_L, say) is held down, through
// XTest. Keysyms without a key on this server do nothing.
inline void press_chord(Display* display, KeySym modifier, KeySym key) {
    const KeyCode held = XKeysymToKeycode(display, modifier);
    const KeyCode code = XKeysymToKeycode(display, key);
    if (!held || !code) return;
    XTestFakeKeyEvent(display, held, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XTestFakeKeyEvent(display, held, False, CurrentTime);
    XSync(display, False);
}

// What a window manager sends to a window when its close button is pressed: a WM_PROTOCOLS
// client message carrying WM_DELETE_WINDOW.
inline void send_window_manager_close(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

} // namespace tk::testing
