/*
 * Builds an FLTK group of a progress bar, a line of text and a Cancel button, and lays them out by
 * hand. No progress is stored apart from the widgets: the methods that show a generation write to
 * them, and share() and text() read them back. A press of Cancel only runs the function given at
 * construction, so the button stays active until stop() or clear() is called.
 */
#include "mkprob/progress_strip.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>

#include "toolkit/frame.h"
#include "toolkit/help.h"

namespace {

constexpr int STRIP_HEIGHT = 58;
constexpr int MARGIN = 8;
constexpr int BAR_HEIGHT = 20;
constexpr int BUTTON_WIDTH = 80;
constexpr int BUTTON_HEIGHT = 25;
const char* const HELP_KEY = "mkprob:Progress";
const char* const IDLE_TEXT = "No generation running";

} // namespace

ProgressStrip::ProgressStrip(tk::Frame& frame, std::function<void()> cancel)
    : Fl_Group(0, 0, frame.w(), STRIP_HEIGHT), cancel_action_(std::move(cancel)) {
    box(FL_FLAT_BOX);
    bar_ = new Fl_Progress(0, 0, 1, BAR_HEIGHT);
    bar_->minimum(0);
    bar_->maximum(1);
    bar_->value(0);
    bar_->selection_color(FL_BLUE);
    text_ = new Fl_Box(0, 0, 1, BUTTON_HEIGHT);
    text_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    text_->copy_label(IDLE_TEXT);
    cancel_ = new Fl_Button(0, 0, BUTTON_WIDTH, BUTTON_HEIGHT, "Cancel");
    cancel_->callback(cancel_pressed, this);
    cancel_->deactivate();
    // The Fl_Group constructor made this the current group, so the widgets above became its
    // children; end() keeps later widgets out.
    end();
    resizable(nullptr);
    resize(0, 0, frame.w(), STRIP_HEIGHT);
    frame.add_part(this, false);
}

// Bar across the top; the text and the Cancel button side by side below it.
void ProgressStrip::resize(int x, int y, int w, int h) {
    // Fl_Group::resize would also rescale the children, which are placed explicitly below.
    Fl_Widget::resize(x, y, w, h);
    const int inner = w - 2 * MARGIN;
    bar_->resize(x + MARGIN, y + 4, inner, BAR_HEIGHT);
    const int row = y + 4 + BAR_HEIGHT + 4;
    cancel_->resize(x + w - MARGIN - BUTTON_WIDTH, row, BUTTON_WIDTH, BUTTON_HEIGHT);
    // With w = 400, inner is 384: the text spans x + 8 to x + 304 and the button starts at x +
    // 312, one margin further.
    text_->resize(x + MARGIN, row, inner - BUTTON_WIDTH - MARGIN, BUTTON_HEIGHT);
}

void ProgressStrip::start(const std::string& text) {
    bar_->value(0);
    text_->copy_label(text.c_str());
    cancel_->activate();
    redraw();
}

void ProgressStrip::show_share(double share, const std::string& text) {
    // Held to 0..1, the bar's range: 1.2 shows as 1.
    bar_->value(static_cast<float>(share < 0 ? 0 : share > 1 ? 1 : share));
    text_->copy_label(text.c_str());
    redraw();
}

void ProgressStrip::stop(const std::string& text) {
    bar_->value(0);
    text_->copy_label(text.c_str());
    cancel_->deactivate();
    redraw();
}

void ProgressStrip::clear() {
    stop(IDLE_TEXT);
}

double ProgressStrip::share() const {
    return bar_->value();
}

std::string ProgressStrip::text() const {
    return text_->label() ? text_->label() : "";
}

int ProgressStrip::handle(int event) {
    const bool help_key = Fl::event_key() == FL_F + 1 || Fl::event_key() == FL_Help;
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && help_key && Fl::event_inside(this)) {
        tk::help_show(HELP_KEY);
        return 1;
    }
    return Fl_Group::handle(event);
}

void ProgressStrip::cancel_pressed(Fl_Widget*, void* self) {
    ProgressStrip* strip = static_cast<ProgressStrip*>(self);
    // Calling an empty std::function would throw.
    if (strip->cancel_action_) strip->cancel_action_();
}
