// The explanation window "Explanation of Constraint": the sentence in which a constraint node
// explains itself, with an OK button that hides it. Each explanation replaces the last one and
// the window is fitted to it.
#include "windows/explain.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "toolkit/toolkit.h"

namespace {

constexpr int OK_BUTTON_Y = 25;
// An explanation can be several hundred characters long; it is broken at blanks into lines of
// at most this many characters so that the window stays on the screen.
constexpr std::size_t EXPLANATION_COLUMNS = 80;

// The text broken into lines of at most `columns` characters at blanks; a word longer than a
// line is cut. Line breaks already in the text are kept. '@' is doubled, because FLTK reads a
// label's '@' as the start of a symbol.
std::string wrap_explanation(const std::string& text, std::size_t columns) {
    std::string out, line, word;
    auto flush_word = [&]() {
        while (word.size() > columns) {
            if (!line.empty()) {
                out += line + '\n';
                line.clear();
            }
            out += word.substr(0, columns) + '\n';
            word.erase(0, columns);
        }
        if (word.empty()) return;
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            out += line + '\n';
            line.clear();
        }
        line += line.empty() ? word : ' ' + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            flush_word();
        } else if (c == '\n') {
            flush_word();
            out += line + '\n';
            line.clear();
        } else {
            word += c;
        }
    }
    flush_word();
    out += line;
    std::string escaped;
    for (char c : out) {
        escaped += c;
        if (c == '@') escaped += '@';
    }
    return escaped;
}

// At most 80 columns, fewer on a screen too narrow for them.
std::size_t explanation_columns() {
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const double column = fl_width("abcdefghijklmnopqrstuvwxyz") / 26;
    const int fitting = static_cast<int>((sw - 4 * tk::panel_margin - 8) / column);
    return static_cast<std::size_t>(std::clamp(fitting, 20, static_cast<int>(EXPLANATION_COLUMNS)));
}

} // namespace

ExplanationWindow::ExplanationWindow() {
    explframe = new tk::Frame(nullptr, "Explanation of Constraint");
    explpanel = new tk::Panel(*explframe);
    expl_message = new tk::Message(*explpanel, "");
    expl_message->move_to(tk::panel_margin, 0);
    explpanel->new_row();
    ok_button = new tk::Button(*explpanel, "OK", [this] { okcallback(); });
    ok_button->move_to(ok_button->panel_x(), OK_BUTTON_Y);
    explpanel->fit_height();
    explframe->fit();
    // Return presses OK (the window takes the keyboard when shown); Escape closes it too.
    explframe->on_key([this](int key, int) {
        if (key != FL_Enter && key != FL_KP_Enter) return false;
        okcallback();
        return true;
    });
    explframe->close_on_escape(true);
}

void ExplanationWindow::show_expl_message(const char* text) {
    expl_message->set_text(wrap_explanation(text ? text : "", explanation_columns()));
    // The text takes the top 25 pixels; OK keeps its place at y 25 while the text is one line,
    // and a longer text pushes it down rather than lying under it.
    expl_message->move_to(tk::panel_margin, 0);
    const int text_bottom = expl_message->h();
    const int ok_y = text_bottom > OK_BUTTON_Y ? text_bottom + tk::panel_row_spacing : OK_BUTTON_Y;
    ok_button->move_to(ok_button->panel_x(), ok_y);
    explpanel->fit_height();
    explpanel->fit();
    explframe->fit();
    // The button starts at half the panel's width; a narrow text widens the panel so that the
    // whole button stays inside.
    const int needed = 2 * (ok_button->w() + tk::panel_margin);
    if (explpanel->w() < needed) explframe->set_size(needed, explframe->h());
    ok_button->move_to(explpanel->w() / 2, ok_button->panel_y());
    explframe->redraw();
    explframe->show();
}

void ExplanationWindow::okcallback() {
    explframe->hide();
}
