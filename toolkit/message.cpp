/*
 * Shows a fixed text or a one-bit image in one FLTK box. The text constructor goes through
 * set_text(), so a first text and a later one are measured, sized and redrawn in the same way.
 */
#include "toolkit/message.h"

#include "toolkit/bitmap.h"

#include <FL/Fl_Bitmap.H>
#include <FL/Fl_Box.H>

namespace tk {

Message::Message(Panel& panel, const std::string& text) : Item(panel) {
    box_ = new Fl_Box(0, 0, 0, item_height);
    box_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    set_text(text);
    finish();
}

Message::Message(Panel& panel, const unsigned char* bits, int width, int height) : Item(panel) {
    box_ = new Fl_Box(0, 0, width, height);
    image_.reset(make_bitmap(bits, width, height));
    box_->image(image_.get());
    finish();
}

Message::~Message() {
    // image_ is destroyed right after this body, so the box gives up its plain pointer to the
    // bitmap first.
    box_->image(nullptr);
}

void Message::set_text(const std::string& text) {
    box_->copy_label(text.c_str());
    box_->labelfont(FL_HELVETICA_BOLD);
    int width = 0, height = 0;
    box_->measure_label(width, height);
    // Measured in the bold font it is drawn in, so the text is never clipped.
    box_->size(width + 4, height > item_height ? height : item_height);
    size(box_->w(), box_->h());
    if (parent()) parent()->redraw();
}

std::string Message::text() const {
    return box_->label() ? box_->label() : "";
}

} // namespace tk
