/*
 * Asks a question and returns the number of the chosen button, 1 or 2. notice_prompt() records the
 * lines, then either hands the notice to the installed responder or calls show_notice(), and
 * traces question and answer on both routes. In the window route the button and close callbacks
 * write into an Answer on the stack of show_notice(), whose event loop runs while that answer is
 * 0. The responder and the latest lines are static state shared by all notices.
 */
#include "toolkit/notice.h"

#include "toolkit/display.h"
#include "toolkit/trace.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <memory>

namespace tk {

namespace {

// Made on first use, so a responder can be installed even while other static objects are being
// constructed.
NoticeResponder& responder() {
    static NoticeResponder answer;
    return answer;
}

std::vector<std::string>& last_lines() {
    static std::vector<std::string> lines;
    return lines;
}

const int margin = 20;
const int button_h = 28;

// The message lines, in the notice's X font or FLTK font.
class NoticeLines : public Fl_Widget {
  public:
    // Keeps a reference, so the notice must outlive this widget. Measuring uses the same font
    // helpers as drawing, so the size matches what draw() paints.
    NoticeLines(const Notice& notice) : Fl_Widget(0, 0, 1, 1), notice_(notice) {
        int width = 0;
        for (const std::string& line : notice.lines)
            width = std::max(width, line_width(line));
        size(width, line_height() * static_cast<int>(notice.lines.size()));
    }

    void draw() override {
        int y = this->y();
        if (notice_.x_font) {
            // A graphics context of its own leaves FLTK's shared one, with the font FLTK believes
            // is set there, untouched.
            GC gc = XCreateGC(fl_display, fl_window, 0, nullptr);
            XSetFont(fl_display, gc, notice_.x_font->fid);
            XSetForeground(fl_display, gc, fl_xpixel(FL_FOREGROUND_COLOR));
            for (const std::string& line : notice_.lines) {
                y += line_height();
                // XDrawString takes the baseline, and y is already the bottom of the line. With
                // ascent 11 and descent 3 the first line ends at y + 14 and its baseline is y +
                // 11.
                XDrawString(fl_display, fl_window, gc, x(), y - notice_.x_font->descent,
                            line.c_str(), static_cast<int>(line.size()));
            }
            XFreeGC(fl_display, gc);
            return;
        }
        fl_font(notice_.font, notice_.font_size);
        fl_color(FL_FOREGROUND_COLOR);
        for (const std::string& line : notice_.lines) {
            y += line_height();
            fl_draw(line.c_str(), x(), y - fl_descent());
        }
    }

  private:
    int line_height() const {
        if (notice_.x_font) return notice_.x_font->ascent + notice_.x_font->descent;
        // fl_height() reads the current font, which other drawing may have changed, so the font is
        // set before each measurement.
        fl_font(notice_.font, notice_.font_size);
        return fl_height();
    }

    int line_width(const std::string& line) const {
        if (notice_.x_font)
            return XTextWidth(notice_.x_font, line.c_str(), static_cast<int>(line.size()));
        fl_font(notice_.font, notice_.font_size);
        return static_cast<int>(fl_width(line.c_str()) + 0.5);
    }

    const Notice& notice_; // what to show
};

// Shared between show_notice() and its callbacks through a pointer; a button value other than 0
// ends the wait.
struct Answer {
    int button = 0;             // 0 while waiting
    int buttons = 1;            // 1 or 2
    Fl_Widget* first = nullptr; // the first button
};

void button_pressed(Fl_Widget* button, void* data) {
    Answer* answer = static_cast<Answer*>(data);
    answer->button = button == answer->first ? 1 : 2;
}

// The window manager's close and Escape (which FLTK also sends to the window callback) both
// give the last answer: the only button, or the one that cancels.
void window_closed(Fl_Widget*, void* data) {
    Answer* answer = static_cast<Answer*>(data);
    const bool escape =
        (Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT) && Fl::event_key() == FL_Escape;
    // The number of buttons is also the number of the last one: 1 for a lone button, 2 for the
    // cancelling one. Other events leave the answer at 0 and the notice stays up.
    if (Fl::event() == FL_CLOSE || escape) answer->button = answer->buttons;
}

// The notice's lines, joined by " | ", into the trace.
void trace_notice(const Notice& notice) {
    std::string joined;
    for (const std::string& line : notice.lines)
        joined += (joined.empty() ? "" : " | ") + line;
    trace("notice", joined);
}

// A default of 2 without a second button falls back to 1, so the result minus 1 is a valid index
// into the buttons.
int default_of(const Notice& notice) {
    return notice.default_button == 2 && !notice.second_button.empty() ? 2 : 1;
}

// A notice says whose it is: the owner's window's title.
std::string title_of(const Notice& notice) {
    if (!notice.title.empty()) return notice.title;
    if (notice.owner) {
        const Fl_Window* top = notice.owner->top_window();
        if (top && top->label() && *top->label()) return top->label();
    }
    return "Notice";
}

int show_notice(const Notice& notice) {
    open_display();
    // Declared before the window, so it is still alive when the window and the callbacks pointing
    // at it are destroyed.
    Answer answer;
    answer.buttons = notice.second_button.empty() ? 1 : 2;
    // The new window becomes FLTK's current group: widgets made before end() become its children
    // and are deleted with it.
    std::unique_ptr<Fl_Window> window(new Fl_Window(100, 100));
    window->copy_label(title_of(notice).c_str());
    // Whatever its title, a notice is known by its class (tests and scripts find it so).
    window->xclass("vorix-notice");
    NoticeLines* lines = new NoticeLines(notice);
    // Measuring the lines may have left another font current; the button labels below are measured
    // in this one.
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    std::vector<Fl_Button*> buttons;
    std::vector<std::string> labels{notice.first_button};
    if (answer.buttons == 2) labels.push_back(notice.second_button);
    int buttons_w = 0;
    for (size_t i = 0; i < labels.size(); i++) {
        // The 40 pixels are added after the minimum, so a 20 pixel label gives a button of 120 and
        // a 100 pixel label one of 140.
        int bw = std::max(80, static_cast<int>(fl_width(labels[i].c_str())) + 40);
        const bool is_default = static_cast<int>(i) + 1 == default_of(notice);
        Fl_Button* button = is_default ? new Fl_Return_Button(0, 0, bw, button_h, nullptr)
                                       : new Fl_Button(0, 0, bw, button_h, nullptr);
        button->copy_label(labels[i].c_str());
        button->callback(button_pressed, &answer);
        if (i == 0) answer.first = button;
        buttons.push_back(button);
        // The margin counts only between buttons: two of 120 take 260, and with short lines the
        // window is 300 wide.
        buttons_w += bw + (i ? margin : 0);
    }
    window->end();
    int width = std::max(lines->w(), buttons_w) + 2 * margin;
    int height = lines->h() + button_h + 3 * margin;
    window->size(width, height);
    lines->position((width - lines->w()) / 2, margin);
    int bx = (width - buttons_w) / 2;
    for (Fl_Button* button : buttons) {
        button->position(bx, height - margin - button_h);
        bx += button->w() + margin;
    }
    if (notice.owner && notice.owner->shown())
        window->position(notice.owner->x() + (notice.owner->w() - width) / 2,
                         notice.owner->y() + (notice.owner->h() - height) / 2);
    else
        window->position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
    window->callback(window_closed, &answer);
    window->set_modal();
    window->show();
    // The keyboard starts on the default button: Space presses what Return presses.
    buttons[default_of(notice) - 1]->take_focus();
    // Drawn before it is reported: a test reading the trace acts on what is on the screen.
    window->wait_for_expose();
    // Forces the pending drawing out now instead of at the next turn of the event loop.
    Fl::flush();
    trace_notice(notice);
    // Also ends when the window is hidden by something other than its callbacks, a state seen at
    // the latest after the half-second wait.
    while (answer.button == 0 && window->shown())
        Fl::wait(0.5);
    // Hidden without an answer counts as the last button, as closing does.
    if (answer.button == 0) answer.button = answer.buttons;
    window->hide();
    return answer.button;
}

} // namespace

int notice_prompt(const Notice& notice) {
    // Stored before the question is put, so the responder already finds these lines through
    // last_notice_lines().
    last_lines() = notice.lines;
    int answer;
    if (responder()) {
        trace_notice(notice);
        answer = responder()(notice);
        // Only a 2 that has a second button counts as 2; a responder returning 0, 3 or an
        // impossible 2 gives 1.
        answer = answer == 2 && !notice.second_button.empty() ? 2 : 1;
    } else {
        answer = show_notice(notice);
    }
    trace("answer", answer == 2 ? notice.second_button : notice.first_button);
    return answer;
}

void set_notice_responder(NoticeResponder answer) {
    responder() = std::move(answer);
}

bool quit_confirmed(Fl_Window* owner) {
    Notice question;
    question.lines = {"Do you really want to quit?"};
    question.first_button = "Yes";
    question.second_button = "No";
    question.owner = owner;
    // Escape and closing the window give 2 here, so they count as No.
    return notice_prompt(question) == 1;
}

const std::vector<std::string>& last_notice_lines() {
    return last_lines();
}

} // namespace tk
