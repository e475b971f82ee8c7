// A frame: a top-level window holding, from top to bottom, its parts (panels, a canvas or a
// text window) and an optional footer with a left and a right text.
//
// Escape never closes a frame; only the close button does, and what it does is settable
// (hide by default). FLTK 1.3 has no layout manager: the frame places its parts itself.
#pragma once

#include <FL/Fl_Window.H>

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

class Fl_Box;

namespace tk {

class Frame : public Fl_Window {
  public:
    // Building:
    Frame(Frame* owner, const std::string& title, int width = 400, int height = 300);
    ~Frame() override;
    Frame* owner() const { return owner_; } // the window this one belongs to, or null

    // Title (copied):
    void set_title(const std::string& title);
    std::string title() const;

    // Size and layout:
    void set_size(int width, int height); // then lays the parts out again
    void fit();                           // widest part's width; parts plus footer high
                                          // (panels by their items, a text window by
                                          // its rows and columns, others as they are)
    void layout();                        // places the parts across the full width
    void resize(int x, int y, int w, int h) override;
    // What a part lays out inside itself once the frame has placed the parts (a list that
    // grows with the window, a row of read-outs that wraps); run after every layout.
    void on_layout(std::function<void()> action) { layout_action_ = std::move(action); }
    // The smallest size the user can make the frame; it stays resizable up to the screen's
    // size whatever size the program gives it.
    void set_min_size(int width, int height);

    // Showing (shown() and hide() are FLTK's): a frame is never larger than the work area of
    // the screen it opens on (the parts that stretch give way), and stays resizable.
    void show() override;
    void fit_screen(); // shrinks the frame to the work area of the pointer's screen

    // Busy mark (a wait cursor, shown at once):
    void set_busy(bool busy);
    bool busy() const { return busy_; }

    // Footer:
    void show_footer(bool on); // off at start
    void set_footer_left(const std::string& text);
    void set_footer_right(const std::string& text);
    std::string footer_left() const;
    std::string footer_right() const;

    // Icon: 64 x 64 one-bit XBM bits; set before the first show.
    void set_icon(const unsigned char* bits64);

    // Closing: what the close button does; an empty action hides the frame.
    void on_close(std::function<void()> action) { close_action_ = std::move(action); }
    // Escape acts as the close button (a dialog); by default Escape does nothing.
    void close_on_escape(bool on) { escape_closes_ = on; }

    // Keys: the action gets every key that no part of the frame took (FLTK's key code and
    // the shift state) and says whether it used it. Buttons, boxes and menus of a frame with
    // a key action never take the keyboard focus, so Space and the arrows reach the action
    // instead of pressing or moving between them; text fields keep their keys.
    using KeyAction = std::function<bool(int key, int state)>;
    void on_key(KeyAction action);
    int handle(int event) override;

    // Parts, in order from top to bottom; panels and canvases add themselves.
    // A stretching part takes the height that the others leave.
    void add_part(Fl_Widget* part, bool stretches);
    // The part that takes the height the others leave (a panel whose list grows, say).
    void set_stretching(Fl_Widget* part);

  private:
    static void window_callback(Fl_Widget* w, void*);
    int footer_height() const;
    int natural_width(Fl_Widget* part) const;
    int natural_height(Fl_Widget* part) const;

    Frame* owner_;                  // owning window or null
    std::vector<Fl_Widget*> parts_; // top to bottom
    Fl_Widget* stretch_ = nullptr;  // the part that takes the rest of the height
    Fl_Box* footer_left_;           // footer text boxes
    Fl_Box* footer_right_;
    bool footer_shown_ = false;           // whether the footer is laid out
    bool busy_ = false;                   // wait cursor on
    bool escape_closes_ = false;          // Escape runs the close action
    Pixmap icon_ = 0;                     // server bitmap of the icon
    std::function<void()> close_action_;  // run by the close button
    std::function<void()> layout_action_; // run after the parts are placed
    int min_w_ = 60, min_h_ = 40;         // the smallest size the user can give the frame
    KeyAction key_action_;                // keys the parts left unused
};

} // namespace tk
