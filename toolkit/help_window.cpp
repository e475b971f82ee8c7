#include "toolkit/help.h"

#include "toolkit/display.h"

#include <FL/Fl.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>

namespace tk {

std::string reflow_text(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    bool joinable = false; // the last line written belongs to a paragraph that may go on
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        // Indented lines, list items and blank lines keep their breaks.
        const std::size_t digits = line.find_first_not_of("0123456789");
        const bool numbered = digits > 0 && digits != std::string::npos && line[digits] == '.';
        const bool starts_item = !blank && (line[0] == ' ' || line[0] == '\t' || numbered ||
                                            line.rfind("- ", 0) == 0 || line.rfind("* ", 0) == 0);
        if (!out.empty()) out += joinable && !blank && !starts_item ? ' ' : '\n';
        out += line;
        // An indented line (an example, a command) is whole: the next sentence never joins it.
        joinable = !blank && line.back() != ':' && line[0] != ' ' && line[0] != '\t';
        start = end + 1;
    }
    return out;
}

namespace {

std::string& shown_text() {
    static std::string text;
    return text;
}

// The one help window, made at its first use and kept.
struct HelpWindow {
    Fl_Window* window;
    Fl_Text_Buffer* buffer;
    Fl_Button* done;
};

// Columns the help window is made for: the help texts' lines are at most 72 long.
const int help_columns = 76;
const int help_rows = 22;

// The help window keeps its Done button whole and centred at any width (FLTK would squeeze
// it with the text, its label running over its return-key glyph).
class HelpFrame : public Fl_Window {
  public:
    HelpFrame(int w, int h, const char* title) : Fl_Window(w, h, title) {}
    Fl_Button* done = nullptr;
    void resize(int x, int y, int w, int h) override {
        Fl_Window::resize(x, y, w, h);
        if (done) done->resize((w - done_w) / 2, h - 38, done_w, 28);
    }
    static constexpr int done_w = 80;
};

void hide_help(Fl_Widget*, void* window) {
    static_cast<Fl_Window*>(window)->hide();
}

HelpWindow& help_window() {
    static HelpWindow help = [] {
        open_display();
        HelpWindow made;
        // Wide enough for the help texts' lines in a fixed-width font, but never wider or
        // taller than the screen; the text is reflowed to whatever width the window has.
        fl_font(FL_COURIER, 13);
        int width = static_cast<int>(fl_width('m') * help_columns) + Fl::scrollbar_size() + 24;
        int height = fl_height() * help_rows + 54;
        int sx, sy, sw, sh;
        Fl::screen_work_area(sx, sy, sw, sh);
        width = std::min(width, sw - 8);
        height = std::min(height, sh - 40);
        HelpFrame* frame = new HelpFrame(width, height, "Help");
        made.window = frame;
        Fl_Text_Display* display = new Fl_Text_Display(8, 8, width - 16, height - 54);
        display->textfont(FL_COURIER);
        display->textsize(13);
        made.buffer = new Fl_Text_Buffer();
        display->buffer(made.buffer);
        display->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
        // Return (and Escape, as in any FLTK window) closes the help.
        made.done = new Fl_Return_Button((width - 80) / 2, height - 38, 80, 28, "Done");
        made.done->callback(hide_help, made.window);
        frame->done = made.done;
        made.window->end();
        made.window->resizable(display);
        made.window->size_range(200, 120);
        return made;
    }();
    return help;
}

} // namespace

void help_show(const std::string& key) {
    std::string text = help_lookup(key);
    shown_text() = text.empty() ? help_missing_text(key) : text;
    HelpWindow& help = help_window();
    help.buffer->text(reflow_text(shown_text()).c_str());
    std::string::size_type colon = key.find(':');
    std::string title = "Help: " + (colon == std::string::npos ? key : key.substr(colon + 1));
    help.window->copy_label(title.c_str());
    // Shown on top, it is where a window manager puts the keyboard: Return closes it there.
    help.window->show();
}

Fl_Window* help_window_frame() {
    return help_window().window;
}

const std::string& help_shown_text() {
    return shown_text();
}

} // namespace tk
