// A read-only text window: shows a text file, sized in rows and columns of its font, and
// scrolls by lines. Its natural size shows the asked number of rows whole, with room for a
// horizontal scroll bar below them. A file that cannot be read leaves a message saying so in the
// window.
#pragma once

#include <FL/Fl_Text_Display.H>

#include <string>

class Fl_Text_Buffer;

namespace tk {

class Frame;

class TextWindow : public Fl_Text_Display {
  public:
    // Building: the text window becomes the frame's stretching part.
    TextWindow(Frame& frame, int rows, int columns, Fl_Font font = FL_COURIER, int size = 14);
    ~TextWindow() override;

    // Contents:
    bool load(const std::string& path);              // false (and a message shown) when unreadable
    void set_font(Fl_Font font, int size);           // keeps rows and columns
    int natural_width() const { return natural_w_; } // the rows and columns in pixels
    int natural_height() const { return natural_h_; }

    // Scrolling:
    int screen_line_count() const { return mNVisibleLines; } // lines shown now, a cut one too
    int whole_line_count() const;                // lines shown from top to bottom: what a page is
    int top_line() const { return mTopLineNum; } // first line shown, from 1
    void scroll_lines(int count);                // forward; a negative count goes back
    // Makes `line` (from 1) the top line; blank lines follow the text as needed, so that the
    // last page starts where paging puts it instead of wherever the text's end allows.
    void scroll_to_line(int line);
    int text_line_count() const { return text_lines_; } // lines of the loaded text

  private:
    void size_to_font();

    Fl_Text_Buffer* text_;              // the file's text
    int rows_, columns_;                // asked size in characters
    int natural_w_ = 0, natural_h_ = 0; // their size in pixels, for fitting the frame
    int line_h_ = 1;                    // height of a line in the text's font
    int text_lines_ = 0;                // lines of the text, the blank ones added not counted
    int blank_lines_ = 0;               // blank lines added after the text
};

} // namespace tk
