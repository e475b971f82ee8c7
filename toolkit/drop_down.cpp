/*
 * Wraps an Fl_Choice as a panel item: the constructor measures and fills it, and picks by the user
 * reach notify_ through the static callback.
 */
#include "toolkit/drop_down.h"

#include <FL/Fl_Choice.H>

#include <algorithm>

namespace tk {

DropDown::DropDown(Panel& panel, const std::string& label, const std::vector<std::string>& entries,
                   Notify notify)
    : Item(panel), notify_(std::move(notify)) {
    int x = add_label(label, 0, item_height);
    // The gap is added only after a label: one measuring 50 makes add_label return 54, so the
    // choice starts at 60.
    if (x) x += item_gap;
    int widest = 40;
    for (const std::string& entry : entries)
        widest = std::max(widest, text_width(entry));
    choice_ = new Fl_Choice(x, 0, widest + 40, item_height);
    for (const std::string& entry : entries) {
        // Entries are plain text: FLTK's menu structure characters are escaped.
        std::string escaped;
        for (char c : entry) {
            if (c == '/' || c == '&' || c == '_' || c == '\\') escaped += '\\';
            escaped += c;
        }
        choice_->add(escaped.c_str());
    }
    choice_->value(0);
    choice_->callback(changed, this);
    finish();
}

int DropDown::value() const {
    // FLTK gives -1 when nothing is chosen; callers get 0 instead.
    return std::max(choice_->value(), 0);
}

void DropDown::set_value(int index) {
    // size() counts the item that ends the menu: with three entries it is 4, so 0 to 2 are
    // accepted and other values ignored.
    if (index >= 0 && index < choice_->size() - 1) choice_->value(index);
}

void DropDown::changed(Fl_Widget*, void* self) {
    DropDown* drop_down = static_cast<DropDown*>(self);
    if (drop_down->notify_) drop_down->notify_(drop_down->value());
}

} // namespace tk
