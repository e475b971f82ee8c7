#include "toolkit/help.h"

#include "toolkit/display.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>

namespace tk {

namespace {

std::string& shown_text() {
    static std::string text;
    return text;
}

// The one help window, made at its first use and kept.
struct HelpWindow {
    Fl_Window* window;
    Fl_Text_Buffer* buffer;
};

void hide_help(Fl_Widget*, void* window) {
    static_cast<Fl_Window*>(window)->hide();
}

HelpWindow& help_window() {
    static HelpWindow help = [] {
        open_display();
        HelpWindow made;
        // Wide enough for the help texts' 72 columns in a fixed-width font.
        made.window = new Fl_Window(580, 380, "Help");
        Fl_Text_Display* display = new Fl_Text_Display(8, 8, 564, 326);
        display->textfont(FL_COURIER);
        display->textsize(13);
        made.buffer = new Fl_Text_Buffer();
        display->buffer(made.buffer);
        display->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
        Fl_Button* done = new Fl_Button(250, 344, 80, 28, "Done");
        done->callback(hide_help, made.window);
        made.window->end();
        made.window->resizable(display);
        return made;
    }();
    return help;
}

} // namespace

void help_show(const std::string& key) {
    std::string text = help_lookup(key);
    shown_text() = text.empty() ? help_missing_text(key) : text;
    HelpWindow& help = help_window();
    help.buffer->text(shown_text().c_str());
    std::string::size_type colon = key.find(':');
    std::string title = "Help: " + (colon == std::string::npos ? key : key.substr(colon + 1));
    help.window->copy_label(title.c_str());
    help.window->show();
}

const std::string& help_shown_text() {
    return shown_text();
}

} // namespace tk
