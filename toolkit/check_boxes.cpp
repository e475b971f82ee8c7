/*
 * Lays out a label and a row of FLTK check buttons, wraps them to a given width, and reports a
 * changed box by its index and new state.
 */
#include "toolkit/check_boxes.h"

#include <FL/Fl_Check_Button.H>

#include <algorithm>

namespace tk {

CheckBoxes::CheckBoxes(Panel& panel, const std::string& label,
                       const std::vector<std::string>& boxes, Notify notify)
    : Item(panel), notify_(std::move(notify)) {
    int x = add_label(label, 0, item_height);
    if (x) x += item_gap;
    boxes_left_ = x;
    for (const std::string& name : boxes) {
        int width = name.empty() ? 26 : text_width(name) + 30;
        Fl_Check_Button* box = new Fl_Check_Button(x, 0, width, item_height);
        box->copy_label(name.c_str());
        box->callback(changed, this);
        boxes_.push_back(box);
        x += width;
    }
    finish();
}

// With the first box at x 50, three boxes 60 wide and a width of 180, two boxes end at 170; the
// third would reach 230, so it starts a second row at 50. The item becomes 170 wide and two rows
// high.
void CheckBoxes::fit_width(int width) {
    int x = boxes_left_, y = 0, right = boxes_left_;
    for (Fl_Check_Button* box : boxes_) {
        // The first box of a row stays there even when it is too wide, which avoids an empty row.
        if (x > boxes_left_ && x + box->w() > width) {
            x = boxes_left_;
            y += item_height;
        }
        box->position(this->x() + x, this->y() + y);
        x += box->w();
        right = std::max(right, x);
    }
    // The qualified call sets only the item's own rectangle and leaves the boxes as just placed.
    Fl_Widget::resize(this->x(), this->y(), right, y + item_height);
}

bool CheckBoxes::value(int box) const {
    return box >= 0 && box < count() && boxes_[box]->value();
}

void CheckBoxes::set_value(int box, bool on) {
    if (box >= 0 && box < count()) boxes_[box]->value(on ? 1 : 0);
}

void CheckBoxes::changed(Fl_Widget* box, void* self) {
    CheckBoxes* boxes = static_cast<CheckBoxes*>(self);
    auto at = std::find(boxes->boxes_.begin(), boxes->boxes_.end(), box);
    int index = static_cast<int>(at - boxes->boxes_.begin());
    if (boxes->notify_) boxes->notify_(index, boxes->value(index));
}

} // namespace tk
