// A button with a text label, or with a 48 x 48 one-bit image drawn in a given colour.
#pragma once

#include "toolkit/item.h"

#include <FL/Enumerations.H>

#include <functional>
#include <memory>
#include <string>

class Fl_Bitmap;
class Fl_Button;

namespace tk {

class Button : public Item {
  public:
    using Notify = std::function<void()>;

    // Building:
    Button(Panel& panel, const std::string& label, Notify notify = {});
    Button(Panel& panel, const unsigned char* bits48, Fl_Color color, Notify notify = {});
    ~Button() override;

    // Contents:
    void set_label(const std::string& label);
    void set_notify(Notify notify) { notify_ = std::move(notify); }
    Fl_Button* widget() const { return button_; }

  private:
    static void pressed(Fl_Widget*, void* self);

    Fl_Button* button_;                // the FLTK button
    std::unique_ptr<Fl_Bitmap> image_; // image of an image button
    Notify notify_;                    // run when the button is pressed
};

// Side of a button image.
const int button_image_size = 48;

} // namespace tk
