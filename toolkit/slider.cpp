#include "toolkit/slider.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/fl_draw.H>

namespace tk {

namespace {
const int tick_strip = 6; // room for the tick marks below the bar
const int value_box = 35; // Fl_Value_Slider shows its value at the left of the bar
} // namespace

Slider::Slider(Panel& panel, const std::string& label, int min, int max, int value, int width,
               int ticks, Notify notify)
    : Item(panel), ticks_(ticks), notify_(std::move(notify)) {
    int x = add_label(label, 0, item_height);
    if (x) x += item_gap;
    slider_ = new Fl_Value_Slider(x, 0, width + value_box, item_height);
    slider_->type(FL_HOR_NICE_SLIDER);
    slider_->bounds(min, max);
    slider_->step(1);
    slider_->value(value);
    slider_->textsize(FL_NORMAL_SIZE - 2);
    slider_->callback(changed, this);
    // An empty box reserves the strip under the bar for the ticks.
    new Fl_Box(x, item_height, width + value_box, tick_strip);
    finish();
}

int Slider::value() const {
    return static_cast<int>(slider_->value());
}

void Slider::set_value(int value) {
    slider_->value(slider_->clamp(value));
}

void Slider::draw() {
    Fl_Group::draw();
    if (ticks_ < 2) return;
    // The knob's centre runs from one knob half-width inside each end of the bar.
    int left = slider_->x() + value_box + 2, right = slider_->x() + slider_->w() - 2;
    int knob = static_cast<int>((right - left) * 0.08) / 2; // FL_HOR_NICE_SLIDER's knob
    left += knob;
    right -= knob;
    int y = slider_->y() + slider_->h() + 1;
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    for (int i = 0; i < ticks_; i++) {
        int x = left + (right - left) * i / (ticks_ - 1);
        fl_line(x, y, x, y + tick_strip - 2);
    }
}

void Slider::changed(Fl_Widget*, void* self) {
    Slider* slider = static_cast<Slider*>(self);
    if (slider->notify_) slider->notify_(slider->value());
}

} // namespace tk
