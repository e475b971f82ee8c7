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
    if (text_->loadfile(path.c_str()) == 0) {
        scroll(1, 0);
        return true;
    }
    std::string message = "Cannot read the file \"" + path + "\": " + std::strerror(errno) + ".";
    text_->text(message.c_str());
    return false;
}

int TextWindow::whole_line_count() const {
    return std::max(text_area.h / line_h_, 1);
}

void TextWindow::scroll_lines(int count) {
    scroll(mTopLineNum + count, 0);
}

} // namespace tk
