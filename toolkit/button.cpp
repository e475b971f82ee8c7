/*
 * Puts an FLTK button, with a text label or a one-bit image, into a panel and forwards its
 * presses, through the static pressed(), to a stored procedure that may be empty.
 */
#include "toolkit/button.h"

#include "toolkit/bitmap.h"

#include <FL/Fl_Bitmap.H>
#include <FL/Fl_Button.H>

namespace tk {

Button::Button(Panel& panel, const std::string& label, Notify notify)
    : Item(panel), notify_(std::move(notify)) {
    button_ = new Fl_Button(0, 0, text_width(label) + 24, item_height);
    button_->copy_label(label.c_str());
    button_->callback(pressed, this);
    finish();
}

Button::Button(Panel& panel, const unsigned char* bits48, Fl_Color color, Notify notify)
    : Item(panel), notify_(std::move(notify)) {
    // Leaves 4 pixels on each side of the image: 48 + 8 gives a 56 pixel square.
    const int side = button_image_size + 8;
    button_ = new Fl_Button(0, 0, side, side);
    image_.reset(make_bitmap(bits48, button_image_size, button_image_size));
    button_->image(image_.get());
    button_->labelcolor(color);
    button_->callback(pressed, this);
    finish();
}

Button::~Button() {
    // The widget holds a plain pointer to the image, which image_ frees after this body, so it is
    // detached first.
    button_->image(nullptr);
}

void Button::set_label(const std::string& label) {
    button_->copy_label(label.c_str());
    button_->redraw();
}

void Button::pressed(Fl_Widget*, void* self) {
    Button* button = static_cast<Button*>(self);
    if (button->notify_) button->notify_();
}

} // namespace tk
