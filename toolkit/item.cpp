/*
 * Builds an item at the origin and then hands it to its panel. A derived constructor creates its
 * widgets, which join this group by themselves, and calls finish() last to close the group, size
 * it and have it placed.
 */
#include "toolkit/item.h"

#include "toolkit/panel.h"

#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace tk {

Item::Item(Panel& panel) : Fl_Group(0, 0, 1, 1), panel_(panel) {
    // Widgets made by the derived constructor go into this group (Fl_Group begins itself).
    resizable(nullptr);
}

void Item::finish() {
    int right = 0, bottom = 0;
    for (int i = 0; i < children(); i++) {
        right = std::max(right, child(i)->x() + child(i)->w());
        bottom = std::max(bottom, child(i)->y() + child(i)->h());
    }
    end();
    // The children already sit where they belong, so only the group's own box is set, at least 1
    // by 1.
    Fl_Widget::resize(0, 0, std::max(right, 1), std::max(bottom, 1));
    panel_.place(this);
}

int Item::add_label(const std::string& text, int x, int height) {
    if (text.empty()) return 0;
    int width = text_width(text) + 4;
    Fl_Box* box = new Fl_Box(x, 0, width, height);
    box->copy_label(text.c_str());
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return width;
}

int Item::text_width(const std::string& text) {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    return static_cast<int>(fl_width(text.c_str()) + 0.5);
}

void Item::set_active(bool on) {
    if (on)
        activate();
    else
        deactivate();
}

void Item::move_to(int x, int y) {
    // With the panel at y 30, a y of 10 becomes 40, and panel_y() gives 10 back.
    position(panel_.x() + x, panel_.y() + y);
}

int Item::panel_x() const {
    return x() - panel_.x();
}
int Item::panel_y() const {
    return y() - panel_.y();
}

} // namespace tk
