#include "toolkit/text_window.h"

#include "toolkit/frame.h"

#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tk {

TextWindow::TextWindow(Frame& frame, int rows, int columns, Fl_Font font, int size)
    : Fl_Text_Display(0, 0, 100, 100), rows_(rows), columns_(columns) {
    end();
    text_ = new Fl_Text_Buffer();
    buffer(text_);
    textfont(font);
    textsize(size);
    // Lines longer than the window is wide go on at its left edge.
    wrap_mode(WRAP_AT_BOUNDS, 0);
    size_to_font();
    frame.add_part(this, true);
}

TextWindow::~TextWindow() {
    buffer(nullptr);
    delete text_;
}

void TextWindow::size_to_font() {
    fl_font(textfont(), textsize());
    int width = static_cast<int>(fl_width('m') * columns_ + 0.5) + scrollbar_width() + 12;
    line_h_ = std::max(fl_height(), 1);
    // The border and a pixel of margin above and below the text; long lines wrap, so no
    // horizontal scroll bar takes a row.
    int height = line_h_ * rows_ + Fl::box_dh(box()) + 2;
    natural_w_ = width;
    natural_h_ = height;
    resize(x(), y(), width, height);
}

void TextWindow::set_font(Fl_Font font, int size) {
    textfont(font);
    textsize(size);
    size_to_font();
}

bool TextWindow::load(const std::string& path) {
    blank_lines_ = 0;
    const bool read = text_->loadfile(path.c_str()) == 0;
    if (!read) {
        std::string message =
            "Cannot read the file \"" + path + "\": " + std::strerror(errno) + ".";
        text_->text(message.c_str());
    }
    text_lines_ = text_->count_lines(0, text_->length()) + 1;
    if (text_->length() > 0 && text_->char_at(text_->length() - 1) == '\n') --text_lines_;
    scroll(1, 0);
    return read;
}

int TextWindow::whole_line_count() const {
    return std::max(text_area.h / line_h_, 1);
}

void TextWindow::scroll_lines(int count) {
    scroll(mTopLineNum + count, 0);
}

int TextWindow::display_line_of(int text_line) const {
    if (text_line <= 1) return 1;
    const int pos = text_->skip_lines(0, text_line - 1);
    return count_lines(0, pos, true) + 1;
}

int TextWindow::text_line_of(int display_line) const {
    if (display_line <= 1) return 1;
    const int pos = const_cast<TextWindow*>(this)->skip_lines(0, display_line - 1, true);
    return text_->count_lines(0, pos) + 1;
}

int TextWindow::display_line_count() const {
    return display_line_of(text_lines_ + 1) - 1;
}

bool TextWindow::find_next(const std::string& what) {
    if (what.empty()) return false;
    int start = 0, end = 0;
    int from = text_->selection_position(&start, &end) ? end : mFirstChar;
    int found = 0;
    if (!text_->search_forward(from, what.c_str(), &found, 0) &&
        !text_->search_forward(0, what.c_str(), &found, 0))
        return false;
    text_->select(found, found + static_cast<int>(what.size()));
    insert_position(found);
    // The line of the find at the top, where the eye starts reading.
    scroll_to_line(count_lines(0, line_start(found), true) + 1);
    redraw();
    return true;
}

void TextWindow::draw() {
    Fl_Text_Display::draw();
    if (mTopLineNum != drawn_top_) {
        drawn_top_ = mTopLineNum;
        if (scrolled_) scrolled_();
    }
}

int TextWindow::handle(int event) {
    // The display ends its own click (a selection of nothing) first.
    const bool click = event == FL_RELEASE && line_clicked_ &&
                       Fl::event_button() == FL_LEFT_MOUSE && Fl::event_is_click() &&
                       Fl::event_inside(text_area.x, text_area.y, text_area.w, text_area.h);
    const int used = Fl_Text_Display::handle(event);
    if (!click) return used;
    const int pos = xy_to_position(Fl::event_x(), Fl::event_y(), CHARACTER_POS);
    const int line = text_->count_lines(0, pos) + 1;
    char* text = text_->line_text(pos);
    const std::string line_text = text ? text : "";
    std::free(text);
    if (line <= text_lines_ && line_clicked_(line, line_text)) return 1;
    return used;
}

void TextWindow::scroll_to_line(int line) {
    line = std::max(line, 1);
    // The display stops scrolling about where the last line reaches the bottom: enough blank
    // lines after the text let `line` be the top line.
    const int needed = line + screen_line_count() - (display_line_count() + blank_lines_);
    if (needed > 0) {
        text_->append(std::string(static_cast<std::size_t>(needed), '\n').c_str());
        blank_lines_ += needed;
    }
    scroll(line, 0);
}

} // namespace tk
