#include "toolkit/text_window.h"

#include "toolkit/frame.h"

#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tk {

TextWindow::TextWindow(Frame& frame, int rows, int columns, Fl_Font font, int size)
    : Fl_Text_Display(0, 0, 100, 100), rows_(rows), columns_(columns) {
    end();
    text_ = new Fl_Text_Buffer();
    buffer(text_);
    textfont(font);
    textsize(size);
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
    // The border, a pixel of margin above and below the text, and the horizontal scroll bar,
    // which comes and goes with the longest line: the rows stay whole either way.
    const int bar = scrollbar_width() > 0 ? scrollbar_width() : Fl::scrollbar_size();
    int height = line_h_ * rows_ + Fl::box_dh(box()) + 2 + bar;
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

void TextWindow::scroll_to_line(int line) {
    line = std::max(line, 1);
    // The display stops scrolling about where the last line reaches the bottom: enough blank
    // lines after the text let `line` be the top line.
    const int needed = line + screen_line_count() - (text_lines_ + blank_lines_);
    if (needed > 0) {
        text_->append(std::string(static_cast<std::size_t>(needed), '\n').c_str());
        blank_lines_ += needed;
    }
    scroll(line, 0);
}

} // namespace tk
