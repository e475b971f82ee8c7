#include "toolkit/frame.h"

#include "toolkit/display.h"
#include "toolkit/panel.h"
#include "toolkit/text_window.h"
#include "toolkit/trace.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input_.H>
#include <FL/x.H>

#include <algorithm>

namespace tk {

namespace {
const int footer_h = 22; // one line of footer text
// Room left on the screen for a window manager's title bar and borders.
const int decoration_w = 8;
const int decoration_h = 56; // a title bar and the offset a window manager may add
} // namespace

Frame::Frame(Frame* owner, const std::string& title, int width, int height)
    : Fl_Window(width, height), owner_(owner) {
    open_display();
    set_title(title);
    footer_left_ = new Fl_Box(0, height - footer_h, width / 2, footer_h);
    footer_right_ = new Fl_Box(width / 2, height - footer_h, width - width / 2, footer_h);
    footer_left_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    footer_right_->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    footer_left_->hide();
    footer_right_->hide();
    end();
    resizable(nullptr); // parts are placed by layout(), never scaled
    size_range(min_w_, min_h_);
    callback(window_callback);
}

Frame::~Frame() {
    if (icon_) XFreePixmap(fl_display, icon_);
}

// Escape also runs a window's callback; only the close button (FL_CLOSE) may act, and Escape
// in a dialog that asks for it.
void Frame::window_callback(Fl_Widget* w, void*) {
    Frame* frame = static_cast<Frame*>(w);
    const bool escape = frame->escape_closes_ && Fl::event_key() == FL_Escape;
    if (Fl::event() != FL_CLOSE && !escape) return;
    if (frame->close_action_)
        frame->close_action_();
    else
        frame->hide();
}

namespace {
// Every widget inside `group` but text inputs stops taking the keyboard focus.
void keep_focus_off_controls(Fl_Group* group) {
    for (int i = 0; i < group->children(); i++) {
        Fl_Widget* child = group->child(i);
        if (dynamic_cast<Fl_Input_*>(child)) continue;
        child->clear_visible_focus();
        if (Fl_Group* inner = child->as_group()) keep_focus_off_controls(inner);
    }
}
} // namespace

void Frame::on_key(KeyAction action) {
    key_action_ = std::move(action);
    if (key_action_) keep_focus_off_controls(this);
}

int Frame::handle(int event) {
    const int used = Fl_Window::handle(event);
    if (used || !key_action_) return used;
    if (event != FL_KEYBOARD && event != FL_SHORTCUT) return used;
    return key_action_(Fl::event_key(), Fl::event_state()) ? 1 : 0;
}

void Frame::set_title(const std::string& title) {
    copy_label(title.c_str());
    trace("title", title);
}

std::string Frame::title() const {
    return label() ? label() : "";
}

void Frame::set_size(int width, int height) {
    size(width, height);
}

void Frame::set_min_size(int width, int height) {
    min_w_ = std::max(width, 1);
    min_h_ = std::max(height, 1);
    size_range(min_w_, min_h_);
}

void Frame::resize(int x, int y, int w, int h) {
    const bool new_width = w != this->w();
    const bool new_size = new_width || h != this->h();
    Fl_Window::resize(x, y, w, h);
    // FLTK fixes a window without a resizable widget at every size the program gives it
    // (minimum = maximum): the window manager could then neither maximise nor drag it. The
    // frame lays its parts out itself, so it stays resizable.
    if (new_size) size_range(min_w_, min_h_);
    if (new_width)
        for (Fl_Widget* part : parts_)
            if (Panel* panel = dynamic_cast<Panel*>(part))
                if (panel->wraps()) panel->wrap_to(w);
    layout();
}

int Frame::footer_height() const {
    return footer_shown_ ? footer_h : 0;
}

void Frame::set_stretching(Fl_Widget* part) {
    stretch_ = part;
    layout();
}

int Frame::natural_width(Fl_Widget* part) const {
    if (Panel* panel = dynamic_cast<Panel*>(part)) return panel->natural_width();
    if (TextWindow* text = dynamic_cast<TextWindow*>(part)) return text->natural_width();
    return part->w();
}

int Frame::natural_height(Fl_Widget* part) const {
    if (TextWindow* text = dynamic_cast<TextWindow*>(part)) return text->natural_height();
    if (Panel* panel = dynamic_cast<Panel*>(part)) return panel->natural_height();
    return part->h();
}

void Frame::fit() {
    int width = 0, height = footer_height();
    for (Fl_Widget* part : parts_) {
        width = std::max(width, natural_width(part));
        height += natural_height(part);
    }
    size(std::max(width, 60), std::max(height, 40));
    layout();
}

void Frame::layout() {
    int fixed = footer_height();
    for (Fl_Widget* part : parts_)
        if (part != stretch_) fixed += part->h();
    int y = 0;
    for (Fl_Widget* part : parts_) {
        int ph = part == stretch_ ? std::max(h() - fixed, 1) : part->h();
        part->resize(0, y, w(), ph);
        y += ph;
    }
    footer_left_->resize(0, h() - footer_h, w() / 2, footer_h);
    footer_right_->resize(w() / 2, h() - footer_h, w() - w() / 2, footer_h);
    if (layout_action_) layout_action_();
    redraw();
}

void Frame::add_part(Fl_Widget* part, bool stretches) {
    add(part);
    parts_.push_back(part);
    if (stretches) stretch_ = part;
    layout();
}

void Frame::show() {
    if (!shown()) fit_screen();
    Fl_Window::show();
    if (busy_) set_busy(true); // marked busy while hidden
}

void Frame::fit_screen() {
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    const int width = std::max(std::min(w(), sw - decoration_w), 60);
    const int height = std::max(std::min(h(), sh - decoration_h), 40);
    if (width == w() && height == h()) return;
    // A frame placed by the program is kept inside the screen; others are the window
    // manager's to place.
    int left = x(), top = y();
    if (left + width > sx + sw) left = std::max(sx, sx + sw - width);
    if (top + height > sy + sh) top = std::max(sy, sy + sh - height - decoration_h);
    resize(left, top, width, height);
}

void Frame::set_busy(bool busy) {
    busy_ = busy;
    Fl_Cursor shape = busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT;
    if (shown()) cursor(shape);
    for (Fl_Widget* part : parts_)
        if (Fl_Window* sub = part->as_window())
            if (sub->shown()) sub->cursor(shape);
    Fl::flush(); // a busy handler does not return to the loop soon
}

void Frame::show_footer(bool on) {
    footer_shown_ = on;
    if (on) {
        footer_left_->show();
        footer_right_->show();
    } else {
        footer_left_->hide();
        footer_right_->hide();
    }
    layout();
}

void Frame::set_footer_left(const std::string& text) {
    footer_left_->copy_label(text.c_str());
    trace("footer-left", this->title() + " | " + text);
    redraw();
}

void Frame::set_footer_right(const std::string& text) {
    footer_right_->copy_label(text.c_str());
    trace("footer-right", this->title() + " | " + text);
    redraw();
}

std::string Frame::footer_left() const {
    return footer_left_->label() ? footer_left_->label() : "";
}

std::string Frame::footer_right() const {
    return footer_right_->label() ? footer_right_->label() : "";
}

void Frame::set_icon(const unsigned char* bits64) {
    Display* display = open_display();
    if (icon_) XFreePixmap(display, icon_);
    icon_ = XCreateBitmapFromData(display, RootWindow(display, fl_screen),
                                  reinterpret_cast<const char*>(bits64), 64, 64);
    icon(reinterpret_cast<const void*>(icon_));
}

} // namespace tk
