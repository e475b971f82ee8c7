#include "toolkit/text_field.h"

#include "toolkit/panel.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace tk {

bool numeric_field_accepts(unsigned char c) {
    return std::isdigit(c) || std::iscntrl(c);
}

namespace {

// The input of a text field: Return and Tab move on; a digits-only input filters keys and
// pasted text.
class FieldInput : public Fl_Input {
  public:
    FieldInput(TextField& field, bool digits_only, int x, int w)
        : Fl_Input(x, 0, w, item_height), field_(field), digits_only_(digits_only) {}

    int handle(int event) override {
        if (event == FL_KEYBOARD) {
            int key = Fl::event_key();
            if (key == FL_Enter || key == FL_KP_Enter) {
                field_.returned();
                return 1;
            }
            if (key == FL_Tab) {
                field_.moved_on();
                return 1;
            }
            // Keys without text (cursor keys, Delete) are editing keys and pass.
            if (digits_only_ && Fl::event_length() > 0 &&
                !numeric_field_accepts(static_cast<unsigned char>(Fl::event_text()[0])))
                return 1;
            // A character past the field's limit is refused aloud, never dropped unseen.
            if (Fl::event_length() > 0 &&
                !std::iscntrl(static_cast<unsigned char>(Fl::event_text()[0])) && !readonly() &&
                full_after(1)) {
                field_.overflowed();
                return 1;
            }
        }
        if (event == FL_PASTE) {
            const int pasted = digits_only_ ? digit_count() : Fl::event_length();
            if (!readonly() && pasted > 0 && full_after(pasted)) field_.overflowed();
            if (digits_only_) return paste_digits();
        }
        return Fl_Input::handle(event);
    }

    int view_offset() const { return xscroll(); }

  private:
    // Whether `added` characters more than fit, the selection being replaced by them.
    bool full_after(int added) const {
        const int selected = std::abs(position() - mark());
        return size() - selected + added > maximum_size();
    }

    int digit_count() const {
        int digits = 0;
        for (int i = 0; i < Fl::event_length(); i++)
            if (std::isdigit(static_cast<unsigned char>(Fl::event_text()[i]))) ++digits;
        return digits;
    }

    // The pasted text reaches the input with everything but digits taken out.
    int paste_digits() {
        std::string digits;
        for (int i = 0; i < Fl::event_length(); i++)
            if (std::isdigit(static_cast<unsigned char>(Fl::event_text()[i])))
                digits += Fl::event_text()[i];
        char* text = Fl::e_text;
        int length = Fl::e_length;
        Fl::e_text = const_cast<char*>(digits.c_str());
        Fl::e_length = static_cast<int>(digits.size());
        int used = Fl_Input::handle(FL_PASTE);
        Fl::e_text = text;
        Fl::e_length = length;
        return used;
    }

    TextField& field_; // the field this input belongs to
    bool digits_only_; // numeric field
};

} // namespace

TextField::TextField(Panel& panel, const std::string& label, int chars, Notify notify)
    : TextField(panel, label, chars, false, std::move(notify)) {}

TextField::TextField(Panel& panel, const std::string& label, int chars, bool digits_only,
                     Notify notify)
    : Item(panel), notify_(std::move(notify)) {
    int x = add_label(label, 0, item_height);
    if (x) x += item_gap;
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int width = static_cast<int>(fl_width('0') * (chars > 0 ? chars : 1) + 0.5) + 10;
    input_ = new FieldInput(*this, digits_only, x, width);
    finish();
}

std::string TextField::value() const {
    return input_->value();
}

void TextField::set_value(const std::string& text) {
    input_->value(text.c_str());
    // The caret at the end scrolls the end into view.
    input_->position(input_->size());
}

void TextField::set_read_only(bool on) {
    input_->readonly(on ? 1 : 0);
    input_->color(on ? FL_BACKGROUND_COLOR : FL_BACKGROUND2_COLOR);
    // A read-out is never the keyboard's target: Tab and clicks pass it by.
    if (on)
        input_->clear_visible_focus();
    else
        input_->set_visible_focus();
    input_->redraw();
}

int TextField::view_offset() const {
    return static_cast<const FieldInput*>(input_)->view_offset();
}

bool TextField::read_only() const {
    return input_->readonly() != 0;
}

void TextField::set_max_length(int chars) {
    input_->maximum_size(chars > 0 ? chars : INT_MAX);
}

void TextField::take_caret() {
    Fl::focus(input_);
    input_->redraw();
}

bool TextField::has_caret() const {
    return Fl::focus() == input_;
}

void TextField::overflowed() {
    fl_beep();
    if (overflow_action_) overflow_action_();
}

void TextField::returned() {
    if (return_action_)
        return_action_();
    else
        moved_on();
}

void TextField::moved_on() {
    panel_.next_field(input_);
    if (notify_) notify_();
}

NumericField::NumericField(Panel& panel, const std::string& label, int chars, Notify notify)
    : TextField(panel, label, chars, true, std::move(notify)) {}

int NumericField::int_value() const {
    long number = std::strtol(value().c_str(), nullptr, 10);
    return number > INT_MAX ? INT_MAX : static_cast<int>(number);
}

void NumericField::set_int_value(int number) {
    set_value(std::to_string(number));
}

} // namespace tk
