// The strip below the generator's panel that follows a running generation: a bar with the
// share of the work done, a line saying what is being written, and a Cancel button that stops
// the generation. F1 over it shows the help "mkprob:Progress".
#pragma once

#include <FL/Fl_Group.H>

#include <functional>
#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Progress;

namespace tk {
class Frame;
}

class ProgressStrip : public Fl_Group {
  public:
    // Building: the strip becomes the frame's next part, below what is already there.
    ProgressStrip(tk::Frame& frame, std::function<void()> cancel);

    // Showing a generation:
    void start(const std::string& text); // bar at 0, Cancel usable
    void show_share(double share, const std::string& text);
    void stop(const std::string& text); // bar back to 0, Cancel unusable
    void clear();                       // stopped, with the line of a strip that never ran

    // State, for tests:
    double share() const;
    std::string text() const;
    Fl_Button* cancel_button() const { return cancel_; }

    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

  private:
    static void cancel_pressed(Fl_Widget*, void* self);

    Fl_Progress* bar_;  // share of the work done
    Fl_Box* text_;      // what is being written
    Fl_Button* cancel_; // stops the generation
    std::function<void()> cancel_action_;
};
