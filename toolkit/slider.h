// A slider: a label, a horizontal bar with its value shown beside it and tick marks below.
#pragma once

#include "toolkit/item.h"

#include <functional>
#include <string>

class Fl_Value_Slider;

namespace tk {

class Slider : public Item {
  public:
    using Notify = std::function<void(int value)>;

    // Building: whole-number steps from `min` to `max`; `width` pixels; `ticks` marks.
    Slider(Panel& panel, const std::string& label, int min, int max, int value, int width,
           int ticks, Notify notify = {});

    // Value:
    int value() const;
    void set_value(int value); // no notify
    Fl_Value_Slider* widget() const { return slider_; }

  protected:
    void draw() override; // the bar, then the ticks

  private:
    static void changed(Fl_Widget*, void* self);

    Fl_Value_Slider* slider_; // the FLTK slider
    int ticks_;               // number of tick marks
    Notify notify_;           // run with each new value
};

} // namespace tk
