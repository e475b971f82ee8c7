#pragma once
#include <X11/Xlib.h>

#include <string>

class LabelNames;

// What the network view tells the window layer, and what it asks the X server.

// Where picking sends what it finds: the window layer implements it and passes it in.
class PickReporter {
  public:
    // An inspection line for the main window's left footer.
    virtual void show_footer_line(const char* line) = 0;
    // An explanation for the explanation window, which shows it (and keeps its own copy).
    virtual void show_explanation(const char* text) = 0;
    // What the problem's file calls a label ("x = 3" for a FlatZinc model), or empty; it ends
    // the label's inspection line.
    virtual std::string label_name(unsigned /*variable*/, unsigned /*value*/) const { return {}; }
    // The model's names of the problem's variables and values, when the problem has them:
    // explanations then speak of those (display/named_explanation.h).
    virtual const LabelNames* names() const { return nullptr; }

  protected:
    ~PickReporter() = default;
};

// Width and height of a window or pixmap as the X server has them (0 x 0 on failure).
void server_window_size(Display* display, unsigned long window, int* width, int* height);
