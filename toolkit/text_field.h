// Text fields: a label and a one-line input. Return or Tab moves the caret to the next text
// field of the panel (and then runs the notify procedure), unless the field has a Return
// action: then Return runs that action instead. A value put in by the program is shown
// scrolled to its end, so a number's last digit and a path's file name are in view.
// A read-only field (a read-out) shows its value and takes no typing.
//
// A numeric field takes only digits and control characters (erase, cursor keys, ...), typed
// or pasted; anything else is dropped.
#pragma once

#include "toolkit/item.h"

#include <functional>
#include <string>

class Fl_Input;

namespace tk {

class TextField : public Item {
  public:
    using Notify = std::function<void()>;

    // Building: `chars` characters are shown.
    TextField(Panel& panel, const std::string& label, int chars, Notify notify = {});

    // Value (copied both ways):
    std::string value() const;
    void set_value(const std::string& text);
    void set_max_length(int chars); // longest text the field takes; 0 is no limit
    // Run (after a beep) when a character typed or pasted is refused for the limit.
    void set_overflow_action(Notify action) { overflow_action_ = std::move(action); }
    void overflowed();
    void set_notify(Notify notify) { notify_ = std::move(notify); }
    void set_return_action(Notify action) { return_action_ = std::move(action); }
    void set_read_only(bool on);
    bool read_only() const;
    int view_offset() const; // pixels of text scrolled out of view on the left

    // Caret:
    void take_caret(); // the keyboard caret goes into this field
    bool has_caret() const;
    Fl_Input* input() const { return input_; }

    // Called by the input on Return or Tab.
    void moved_on();
    void returned(); // the Return action, or moved_on() without one

  protected:
    TextField(Panel& panel, const std::string& label, int chars, bool digits_only, Notify notify);

  private:
    Fl_Input* input_;        // the FLTK input
    Notify notify_;          // run after Return or Tab
    Notify return_action_;   // run on Return instead of moving on, when set
    Notify overflow_action_; // run when the limit refused a character
};

class NumericField : public TextField {
  public:
    NumericField(Panel& panel, const std::string& label, int chars, Notify notify = {});

    int int_value() const; // the digits as a number; 0 when empty
    void set_int_value(int number);
};

// True for the characters a numeric field takes: digits and control characters.
bool numeric_field_accepts(unsigned char c);

} // namespace tk
