// A read-only text window: shows a text file, sized in rows and columns of its font, and
// scrolls by lines. A window made narrower than its lines wraps them at its right edge, so
// the text reflows to any width; lines on the screen (display lines) then outnumber the
// text's own lines, and both are counted from 1. Its natural size shows the asked number of rows
// whole. A file that cannot be read leaves a message saying so in the window.
#pragma once

#include <FL/Fl_Text_Display.H>

#include <functional>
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
    int display_line_of(int text_line) const;           // where a line of the text starts
    int text_line_of(int display_line) const;           // the text's line shown there
    int display_line_count() const;                     // lines on the screen, the text's only

    // Finding: selects the next occurrence of `what` after the selection (or after the top
    // line), ignoring case, from the start again past the end, and scrolls its line to the top.
    // False when the text has none.
    bool find_next(const std::string& what);

    // Hooks: the top line changed (a page, the scroll bar, the wheel); a line of the text was
    // clicked (its number and text; true when the click was used).
    void on_scrolled(std::function<void()> action) { scrolled_ = std::move(action); }
    using LineClick = std::function<bool(int text_line, const std::string& text)>;
    void on_line_clicked(LineClick action) { line_clicked_ = std::move(action); }

    void draw() override;
    int handle(int event) override;

  private:
    void size_to_font();

    Fl_Text_Buffer* text_;              // the file's text
    int rows_, columns_;                // asked size in characters
    int natural_w_ = 0, natural_h_ = 0; // their size in pixels, for fitting the frame
    int line_h_ = 1;                    // height of a line in the text's font
    int text_lines_ = 0;                // lines of the text, the blank ones added not counted
    int blank_lines_ = 0;               // blank lines added after the text
    int drawn_top_ = 0;                 // the top line when last drawn
    std::function<void()> scrolled_;    // run when the top line changed
    LineClick line_clicked_;            // run when a line was clicked
};

} // namespace tk
