// Modal notices: a small window with message lines and one or two buttons that waits, in an
// event loop of its own, until a button is pressed. A notice raised while another is up (say
// by a timer tick) is shown over it and answered first; neither is lost.
//
// Tests answer notices through a responder, without any window.
#pragma once

#include <FL/Enumerations.H>

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

class Fl_Window;

namespace tk {

struct Notice {
    std::vector<std::string> lines;   // message, one entry per line
    std::string first_button = "OK";  // the left button
    std::string second_button;        // empty: a single button; else the cancel answer
    int default_button = 1;           // the button Return presses: 1 or 2
    XFontStruct* x_font = nullptr;    // core X font for the lines, or null for:
    Fl_Font font = FL_HELVETICA_BOLD; // the FLTK font of the lines
    int font_size = 14;
    Fl_Window* owner = nullptr; // shown centred over it, when it is shown
    // The notice window's title; empty: the title of the owner's window ("VORIX:Open File",
    // "Random CSP Generator"), or "Notice" without an owner.
    std::string title;
};

// Shows the notice and waits. Returns 1 for the first button and 2 for the second; Escape and
// closing the notice through the window manager count as its last button (OK, No, Cancel).
int notice_prompt(const Notice& notice);

// The question both desktop programs ask before they end, "Do you really want to quit?" with
// Yes and No, over the owner; true for Yes.
bool quit_confirmed(Fl_Window* owner);

// Test hook: while a responder is set, notices show no window; the responder's answer
// (1 or 2) is returned instead. An empty function shows windows again.
using NoticeResponder = std::function<int(const Notice& notice)>;
void set_notice_responder(NoticeResponder responder);

// The lines of the latest notice, answered by the user or by the responder.
const std::vector<std::string>& last_notice_lines();

} // namespace tk
