/*
 * Lays out a label and a row of FLTK radio buttons; the value is not stored but read back from the
 * buttons whenever it is needed.
 */
#include "toolkit/choice.h"

#include <FL/Fl_Round_Button.H>

namespace tk {

Choice::Choice(Panel& panel, const std::string& label, const std::vector<std::string>& entries,
               Notify notify)
    : Item(panel), notify_(std::move(notify)) {
    int x = add_label(label, 0, item_height);
    if (x) x += item_gap;
    for (const std::string& entry : entries) {
        int width = text_width(entry) + 30;
        Fl_Round_Button* button = new Fl_Round_Button(x, 0, width, item_height);
        button->copy_label(entry.c_str());
        // The radio type makes FLTK switch off the other radio buttons of the same parent on a
        // click.
        button->type(FL_RADIO_BUTTON);
        button->callback(changed, this);
        buttons_.push_back(button);
        x += width;
    }
    if (!buttons_.empty()) buttons_.front()->setonly();
    finish();
}

int Choice::value() const {
    for (int i = 0; i < count(); i++)
        if (buttons_[i]->value()) return i;
    // Also the result when there are no entries.
    return 0;
}

void Choice::set_value(int index) {
    // setonly() switches the siblings off without running the callback; an index out of range
    // leaves the choice unchanged.
    if (index >= 0 && index < count()) buttons_[index]->setonly();
}

void Choice::changed(Fl_Widget*, void* self) {
    Choice* choice = static_cast<Choice*>(self);
    if (choice->notify_) choice->notify_(choice->value());
}

} // namespace tk
