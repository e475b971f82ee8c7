/*
 * A text display sized by rows and columns of its font, so a font change resizes it; it owns its
 * buffer, which load fills with a file's text or the reason for failure.
 */
#include "windows/toolkit/text_window.h"

#include "windows/toolkit/frame.h"

#include <FL/Fl_Text_Buffer.H>
#include <FL/fl_draw.H>

#include <cerrno>
#include <cstring>

namespace tk {

TextWindow::TextWindow(Frame& frame, int rows, int columns, Fl_Font font, int size)
    : Fl_Text_Display(0, 0, 100, 100), rows_(rows), columns_(columns) {
    // Closes the group the base constructor opened, or widgets made next could become its
    // children.
    end();
    text_ = new Fl_Text_Buffer();
    buffer(text_);
    textfont(font);
    textsize(size);
    size_to_font();
    frame.add_part(this, true);
}

TextWindow::~TextWindow() {
    // Detached before the delete, since the base destructor still unhooks itself from a buffer it
    // holds.
    buffer(nullptr);
    delete text_;
}

void TextWindow::size_to_font() {
    fl_font(textfont(), textsize());
    // An 8-pixel m and 80 columns give 640, plus scroll bar and 12.
    int width = static_cast<int>(fl_width('m') * columns_ + 0.5) + scrollbar_width() + 12;
    int height = fl_height() * rows_ + 8;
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

void TextWindow::scroll_lines(int count) {
    // A negative count moves towards the start.
    scroll(mTopLineNum + count, 0);
}

} // namespace tk
