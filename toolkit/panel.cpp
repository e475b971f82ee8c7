/*
 * Lays items out in rows from left to right and adapts them to new sizes. place() records whether
 * a row break came before each item and lets flow() position it; wrap_to() replays those records
 * through the same flow() for another width. For a growing item, set_growing() takes a snapshot of
 * all places, and resize() computes every later position from it.
 */
#include "toolkit/panel.h"

#include "toolkit/frame.h"
#include "toolkit/help.h"
#include "toolkit/item.h"
#include "toolkit/text_field.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <vector>

namespace tk {

Panel::Panel(Frame& frame)
    : Fl_Group(0, 0, frame.w(), 2 * panel_margin), frame_(frame), next_x_(panel_margin),
      row_y_(panel_margin) {
    // Ends the group at once, so widgets made later do not become children by accident; items join
    // through place().
    end();
    resizable(nullptr);
    frame.add_part(this, false);
}

void Panel::new_row() {
    row_break_ = true;
}

void Panel::place(Item* item) {
    add(item);
    // Recorded before flow() clears the flag. breaks_ runs parallel to the children, which
    // wrap_to() relies on.
    breaks_.push_back(row_break_);
    flow(item, row_break_);
}

void Panel::flow(Item* item, bool row_break) {
    // In a panel 200 wide with next_x_ 120, an item of 80 needs 208 and wraps. An item already at
    // the left margin stays there however wide it is.
    bool too_wide = next_x_ + item->w() + panel_margin > w() && next_x_ > panel_margin;
    if ((row_break || too_wide) && row_height_ > 0) {
        row_y_ += row_height_ + panel_row_spacing;
        next_x_ = panel_margin;
        row_height_ = 0;
    }
    row_break_ = false;
    item->move_to(next_x_, row_y_);
    next_x_ += item->w() + panel_spacing;
    row_height_ = std::max(row_height_, item->h());
}

void Panel::wrap_to(int width) {
    size(width, h());
    next_x_ = panel_margin;
    row_y_ = panel_margin;
    row_height_ = 0;
    for (int i = 0; i < children() && i < static_cast<int>(breaks_.size()); i++) {
        Item* item = dynamic_cast<Item*>(child(i));
        if (!item) continue;
        // The width is settled before flow(), which decides on wrapping from it.
        item->fit_width(width - 2 * panel_margin);
        flow(item, breaks_[i]);
    }
    row_break_ = false;
    size(width, content_height());
}

// Call it after the layout is final: an item added later is not in the snapshot and resize() would
// not position it.
void Panel::set_growing(Item* item) {
    growing_ = item;
    natural_w_ = w();
    natural_h_ = h();
    growing_w_ = item->w();
    growing_h_ = item->h();
    places_.clear();
    for (int i = 0; i < children(); i++)
        places_.push_back({child(i), child(i)->x() - x(), child(i)->y() - y()});
}

int Panel::natural_width() const {
    return growing_ ? natural_w_ : content_width();
}

int Panel::natural_height() const {
    return growing_ ? natural_h_ : h();
}

void Panel::resize(int x, int y, int w, int h) {
    Fl_Group::resize(x, y, w, h);
    if (!growing_) return;
    // Never negative, so a smaller panel keeps the natural layout. From 300 x 200 to 400 x 260 the
    // growing item gains 100 and 60, and items below it move down 60.
    const int dw = std::max(w - natural_w_, 0), dh = std::max(h - natural_h_, 0);
    int below_from = natural_h_; // the natural y of the growing item's bottom edge
    for (const Place& place : places_)
        if (place.item == growing_) below_from = place.y + growing_h_;
    for (const Place& place : places_)
        place.item->position(x + place.x, y + place.y + (place.y >= below_from ? dh : 0));
    growing_->grow_to(growing_w_ + dw, growing_h_ + dh);
}

int Panel::content_width() const {
    int right = 0;
    for (int i = 0; i < children(); i++)
        right = std::max(right, child(i)->x() + child(i)->w());
    // Children have window coordinates, so the panel's own x is taken off; an empty panel yields
    // just two margins.
    return std::max(right - x() + panel_margin, 2 * panel_margin);
}

int Panel::content_height() const {
    int bottom = 0;
    for (int i = 0; i < children(); i++)
        bottom = std::max(bottom, child(i)->y() + child(i)->h());
    return std::max(bottom - y() + panel_margin, 2 * panel_margin);
}

void Panel::fit_height() {
    size(w(), content_height());
    frame_.layout();
}

void Panel::fit() {
    size(content_width(), content_height());
    frame_.layout();
}

void Panel::next_field(Fl_Widget* from) {
    std::vector<Fl_Widget*> fields;
    for (int i = 0; i < children(); i++)
        if (TextField* field = dynamic_cast<TextField*>(child(i)))
            if (field->is_active() && !field->read_only()) fields.push_back(field->input());
    auto at = std::find(fields.begin(), fields.end(), from);
    // Does nothing when `from` is not an active, editable field of this panel.
    if (at == fields.end()) return;
    ++at;
    Fl_Widget* next = at == fields.end() ? fields.front() : *at;
    Fl::focus(next);
    next->redraw();
    from->redraw();
}

// Searches backwards because later children are drawn on top.
Item* Panel::item_under_mouse() const {
    for (int i = children() - 1; i >= 0; i--)
        if (Fl::event_inside(child(i))) return dynamic_cast<Item*>(child(i));
    return nullptr;
}

int Panel::handle(int event) {
    bool help_key = Fl::event_key() == FL_F + 1 || Fl::event_key() == FL_Help;
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && help_key) {
        Item* item = item_under_mouse();
        if (item && !item->help_key().empty()) {
            help_show(item->help_key());
            return 1;
        }
    }
    return Fl_Group::handle(event);
}

} // namespace tk
